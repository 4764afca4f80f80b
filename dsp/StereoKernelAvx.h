#pragma once

#include "dsp/FilterState.h"

// The stereo kernel built for AVX, in dsp/StereoKernelAvx.cpp, the one source
// file compiled with AVX. Call it only where StereoFilter::avxAvailable().
void processStereoKernelAvx (FilterState& left, FilterState& right, float* leftSamples, float* rightSamples,
                             const float* leftCutoffs, const float* rightCutoffs, int numSamples) noexcept;
