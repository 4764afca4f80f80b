// Compiled with AVX: the stereo kernel encoded with AVX's three-operand
// instructions, which spares the register copies of SSE2, with both
// anti-alias filters in one 256-bit register and the ladder's eight states
// in another. Without FMA, and with contraction off, the arithmetic, and so
// the sound, is the SSE2 form's.

#include "dsp/StereoKernelAvx.h"

#include "dsp/SimdAvx.h"
#include "dsp/StereoKernel.h"

// Everything inlined into one function, as the SSE2 form's compiler chooses
// by itself: measured fewer instructions per sample than the calls GCC
// leaves in the AVX build.
__attribute__ ((flatten)) void processStereoKernelAvx (FilterState& left, FilterState& right, float* leftSamples,
                                                       float* rightSamples, const float* leftCutoffs,
                                                       const float* rightCutoffs, int numSamples,
                                                       double* buffer) noexcept
{
    using namespace vashel::simd;
    StereoKernel<Double4, Float8>::process (left, right, leftSamples, rightSamples, leftCutoffs, rightCutoffs,
                                            numSamples, reinterpret_cast<Double2*> (buffer));
}
