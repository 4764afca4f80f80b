/*
 * Runs both channels through one kernel, called through a pointer that prepare chooses from the
 * anti-alias section count, the build and the processor. process first moves the glides on, then
 * hands both states to that kernel, which filters the samples in place. When the filter has rung
 * out, the silence calls move the glides on without running the kernel.
 */
#include "dsp/StereoFilter.h"

#include "dsp/StereoKernel.h"

#if TALVORINE_AVX_KERNEL
#include "dsp/StereoKernelAvx.h"
#endif

#include <algorithm>

namespace
{
// The SSE2 form, or the portable one where Simd.h has no SSE2.
using PairKernel = vashel::simd::StereoKernel<vashel::simd::DoublePair, vashel::simd::FloatPair>;

void processStereoKernel (FilterState& left, FilterState& right, float* leftSamples, float* rightSamples,
                          const float* leftCutoffs, const float* rightCutoffs, int numSamples) noexcept
{
    // The kernel takes the ladder factor and the section count from the left state alone, so both
    // states must be prepared at one rate.
    PairKernel::process (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs, numSamples);
}

// A state that was never prepared has no anti-alias filters, which pass
// nothing, as they do in the reference.
void playUnprepared (FilterState&, FilterState&, float* leftSamples, float* rightSamples, const float*, const float*,
                     int numSamples) noexcept
{
    std::fill_n (leftSamples, numSamples, 0.0f);
    std::fill_n (rightSamples, numSamples, 0.0f);
}
} // namespace

bool StereoFilter::avxAvailable() noexcept
{
#if TALVORINE_AVX_KERNEL
    // Asked at run time, because a build holding the AVX kernel may run on a processor without
    // AVX.
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}

StereoFilter::StereoFilter (SharedRamps& ramps) noexcept :
    states{ FilterState (ramps), FilterState (ramps) }, kernel (playUnprepared)
{
}

void StereoFilter::prepare (float rate)
{
    // Both states come first, as the kernel choice below reads their section count; one rate lets
    // states[0] answer for both.
    for (auto& state : states)
        state.prepare (rate);
    if (! PairKernel::fits (states[0]))
        kernel = playUnprepared;
#if TALVORINE_AVX_KERNEL
    else if (avxAllowed && avxAvailable())
        kernel = processStereoKernelAvx;
#endif
    else
        kernel = processStereoKernel;
}

void StereoFilter::setFeedback (float value) noexcept
{
    // Both channels need the same target: they write into the same ramps, where differing values
    // would overwrite each other.
    for (auto& state : states)
        state.setFeedback (value);
}

void StereoFilter::setResponseWeights (const ResponseWeights& values) noexcept
{
    for (auto& state : states)
        state.setResponseWeights (values);
}

void StereoFilter::reset() noexcept
{
    for (auto& state : states)
        state.reset();
}

void StereoFilter::recoverNonFiniteState() noexcept
{
    for (auto& state : states)
        state.recoverNonFiniteState();
}

void StereoFilter::process (float* leftSamples, float* rightSamples, const float* leftCutoffs,
                            const float* rightCutoffs, int numSamples) noexcept
{
    // Must precede the kernel, which reads this chunk's ramps while any glide runs.
    advanceGlides (numSamples);
    auto& [left, right] = states;
    kernel (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs, numSamples);
}

void StereoFilter::advanceGlides (int numSamples) noexcept
{
    // Steady glides need not write their ramps: the kernel reads their values
    // then.
    if (states[0].glidesAreSteady() && states[1].glidesAreSteady())
        return;
    // One moving glide advances both channels, since the kernel then reads every feedback and
    // weight from the ramps, steady ones included.
    for (auto& state : states)
        state.advanceSmoothers (numSamples);
}

bool StereoFilter::hasRungOut() const noexcept
{
    // Faint states alone are not enough: feedback that lets a channel sing could raise them above
    // the level again.
    return ! maySingAlone() && states[0].isQuietWithin (kRungOutLevel) && states[1].isQuietWithin (kRungOutLevel);
}

bool StereoFilter::maySingAlone() const noexcept
{
    return states[0].maySingAlone() || states[1].maySingAlone();
}

void StereoFilter::passSilence (int numSamples) noexcept
{
    for (auto& state : states)
        state.skipSmoothers (numSamples);
}

void StereoFilter::playSilence (float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    passSilence (numSamples);
    std::fill_n (leftSamples, numSamples, 0.0f);
    std::fill_n (rightSamples, numSamples, 0.0f);
}
