#include "dsp/StereoFilter.h"

#include "dsp/LadderKernel.h"

#if TALVORINE_SSE2 && defined(__GNUC__) && ! defined(__AVX__)
#define TALVORINE_AVX_DISPATCH 1
#include "dsp/WavefrontCascade.h"
#else
#define TALVORINE_AVX_DISPATCH 0
#endif

namespace
{
template <typename Cascade>
void runKernelWith (FilterEngine& left, FilterEngine& right, float* leftSamples, float* rightSamples,
                    const float* leftCutoffs, const float* rightCutoffs, int numSamples, Double2* buffer) noexcept
{
    LadderKernel<StereoLanes, Cascade>::process ({ &left, &right }, { leftSamples, rightSamples },
                                                 { leftSamples, rightSamples }, { leftCutoffs, rightCutoffs },
                                                 numSamples, buffer);
}

constexpr StereoFilter::Kernel runKernel = runKernelWith<SectionPasses<StereoLanes>>;

#if TALVORINE_AVX_DISPATCH
// The same kernel with everything inlined and encoded with AVX's
// three-operand instructions, which spares the register copies of SSE2, and
// the cascades two sections to a 256-bit register. Without FMA the
// arithmetic, and so the sound, is identical.
__attribute__ ((target ("avx"), flatten)) void runKernelAvx (FilterEngine& left, FilterEngine& right,
                                                             float* leftSamples, float* rightSamples,
                                                             const float* leftCutoffs, const float* rightCutoffs,
                                                             int numSamples, Double2* buffer) noexcept
{
    runKernelWith<WavefrontCascade> (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs, numSamples,
                                     buffer);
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
    prepare (FilterEngine{});
}

void StereoFilter::prepare (const FilterEngine& engine)
{
    chunkBuffer.resize (static_cast<size_t> (kRampCapacity) * engine.subSampleCount);
#if TALVORINE_AVX_DISPATCH
    kernel = useAvx && avxAvailable() ? runKernelAvx : runKernel;
#else
    kernel = runKernel;
#endif
}

void StereoFilter::process (FilterEngine& left, FilterEngine& right, float* leftSamples, float* rightSamples,
                            const float* leftCutoffs, const float* rightCutoffs, int numSamples) noexcept
{
    const bool alike = left.subSampleCount == right.subSampleCount &&
                       left.upsampler.sections.size() == right.upsampler.sections.size() &&
                       left.downsampler.sections.size() == right.downsampler.sections.size() &&
                       chunkBuffer.size() >= static_cast<size_t> (kRampCapacity) * left.subSampleCount;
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
