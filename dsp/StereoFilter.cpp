#include "dsp/StereoFilter.h"

#include "dsp/StereoKernel.h"

#if TALVORINE_SSE2 && defined(__GNUC__) && ! defined(__AVX__)
#define TALVORINE_AVX_DISPATCH 1
#include "dsp/SimdAvx.h"
#else
#define TALVORINE_AVX_DISPATCH 0
#endif

namespace
{
constexpr StereoFilter::Kernel runKernel = StereoKernel<DoublePair, FloatPair>::process;

#if TALVORINE_AVX_DISPATCH
// The same kernel with everything inlined and encoded with AVX's
// three-operand instructions, which spares the register copies of SSE2, both
// anti-alias filters in one 256-bit register and the ladder's eight states in
// another. Without FMA the
// arithmetic, and so the sound, is identical.
__attribute__ ((target ("avx"), flatten)) void runKernelAvx (FilterEngine& left, FilterEngine& right,
                                                             float* leftSamples, float* rightSamples,
                                                             const float* leftCutoffs, const float* rightCutoffs,
                                                             int numSamples, Double2* buffer) noexcept
{
    StereoKernel<Double4, Float8>::process (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs,
                                            numSamples, buffer);
}
#endif
} // namespace

bool StereoFilter::avxAvailable() noexcept
{
#if TALVORINE_AVX_DISPATCH
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}

StereoFilter::StereoFilter()
{
    // Sized for the engines' construction state, so that a host which
    // processes before preparing stays inside the buffers.
    chunkBuffer.resize (static_cast<size_t> (kChunkCapacity) * ladderRateFactor());
    kernel = runKernel;
}

void StereoFilter::prepare (float rate)
{
    for (auto& engine : engines)
        engine.prepare (rate);
    chunkBuffer.resize (static_cast<size_t> (kChunkCapacity) * ladderRateFactor());
#if TALVORINE_AVX_DISPATCH
    kernel = avxAllowed && avxAvailable() ? runKernelAvx : runKernel;
#else
    kernel = runKernel;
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
    const bool alike = left.ladderRateFactor() == right.ladderRateFactor() &&
                       left.interpolationFilter().sections.size() == right.interpolationFilter().sections.size() &&
                       left.decimationFilter().sections.size() == right.decimationFilter().sections.size() &&
                       StereoKernel<DoublePair, FloatPair>::fits (left) &&
                       chunkBuffer.size() >= static_cast<size_t> (kChunkCapacity) * left.ladderRateFactor();
    if (! alike)
    {
        // Engines prepared apart: each runs on its own.
        left.process (leftSamples, leftSamples, leftCutoffs, numSamples);
        right.process (rightSamples, rightSamples, rightCutoffs, numSamples);
        return;
    }

    left.advanceSmoothers (numSamples);
    right.advanceSmoothers (numSamples);
    kernel (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs, numSamples, chunkBuffer.data());
}
