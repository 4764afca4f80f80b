/*
 * Filters a stereo block with one engine per channel, advancing both together in shared registers
 * where their structure matches and one after the other where it doesn't. prepare chooses the
 * kernel for the joint path and process calls it through a pointer. Settings, resets and recovery
 * go to both engines alike.
 */
#include "dsp/StereoFilter.h"

#include "dsp/StereoKernel.h"

#if TALVORINE_AVX_KERNEL
#include "dsp/StereoKernelAvx.h"
#endif

namespace
{
// The SSE2 form, or the portable one where Simd.h has no SSE2.
using PairKernel = vashel::simd::StereoKernel<vashel::simd::DoublePair, vashel::simd::FloatPair>;

// Gives the template a plain function that the kernel pointer can hold in place of the AVX one.
void processStereoKernel (FilterState& left, FilterState& right, float* leftSamples, float* rightSamples,
                          const float* leftCutoffs, const float* rightCutoffs, int numSamples) noexcept
{
    PairKernel::process (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs, numSamples);
}
} // namespace

bool StereoFilter::avxAvailable() noexcept
{
#if TALVORINE_AVX_KERNEL
    // Asks the processor at run time, since a build that contains the AVX kernel may run on a
    // machine without AVX.
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}

// Set here so that the pointer is valid even before prepare.
StereoFilter::StereoFilter() : kernel (processStereoKernel) {}

void StereoFilter::prepare (float rate)
{
    for (auto& engine : engines)
        engine.prepare (rate);
#if TALVORINE_AVX_KERNEL
    kernel = avxAllowed && avxAvailable() ? processStereoKernelAvx : processStereoKernel;
#else
    kernel = processStereoKernel;
#endif
}

void StereoFilter::setFeedback (float value) noexcept
{
    for (auto& engine : engines)
        engine.setFeedback (value);
}

void StereoFilter::setResponseWeights (const ResponseWeights& values) noexcept
{
    for (auto& engine : engines)
        engine.setResponseWeights (values);
}

void StereoFilter::reset() noexcept
{
    for (auto& engine : engines)
        engine.reset();
}

void StereoFilter::recoverNonFiniteState() noexcept
{
    for (auto& engine : engines)
        engine.recoverNonFiniteState();
}

void StereoFilter::process (float* leftSamples, float* rightSamples, const float* leftCutoffs,
                            const float* rightCutoffs, int numSamples) noexcept
{
    auto& [left, right] = engines;
    // The joint kernel runs both channels in step, so the rate factor and both section counts must
    // agree. With equal counts, fits needs to look at the left state only.
    const bool alike = left.ladderRateFactor() == right.ladderRateFactor() &&
                       left.interpolationFilter().sections.size() == right.interpolationFilter().sections.size() &&
                       left.decimationFilter().sections.size() == right.decimationFilter().sections.size() &&
                       PairKernel::fits (left.state);
    if (! alike)
    {
        // Engines prepared apart: each runs on its own.
        left.process (leftSamples, leftSamples, leftCutoffs, numSamples);
        right.process (rightSamples, rightSamples, rightCutoffs, numSamples);
        return;
    }

    // The kernel receives just the filter states and cutoffs, so the engines' smoothers have to
    // move on by the whole block before it runs.
    left.advanceSmoothers (numSamples);
    right.advanceSmoothers (numSamples);
    kernel (left.state, right.state, leftSamples, rightSamples, leftCutoffs, rightCutoffs, numSamples);
}
