// Compiled with AVX: the stereo kernel encoded with AVX's three-operand
// instructions, which spares the register copies of SSE2, with both
// anti-alias filters in one 256-bit register and the ladder's eight states
// in another. Without FMA, and with contraction off, the arithmetic, and so
// the sound, is the SSE2 form's.

#include "dsp/StereoKernelAvx.h"

#include "dsp/SimdAvx.h"
#include "dsp/StereoKernel.h"

// Everything inlined into one function: without flatten GCC leaves the tanh,
// the coefficient step and the loop as calls here, which measured about 20
// more instructions per sample.
__attribute__ ((flatten)) void processStereoKernelAvx (FilterState& left, FilterState& right, float* leftSamples,
                                                       float* rightSamples, const float* leftCutoffs,
                                                       const float* rightCutoffs, int numSamples) noexcept
{
    using namespace vashel::simd;
    StereoKernel<Double4, Float8>::process (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs,
                                            numSamples);
}
