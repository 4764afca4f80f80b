#pragma once

#include "dsp/AntiAliasFilter.h"
#include "dsp/ParameterSmoother.h"

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kNumResponseWeights = 5;
inline constexpr std::size_t kNumLadderStages = 4;

// What one channel's filter carries from chunk to chunk. FilterEngine owns
// one and prepares it; both forms of the chunk path (dsp/LadderKernel.h and
// dsp/StereoKernel.h) take it by reference.
struct FilterState
{
    // Ladder samples per input sample, and the rate the ladder runs at.
    std::uint64_t ladderFactor = 1;
    float ladderRate = 44100.0f;
    float inverseLadderRate = 1.0f / 44100.0f;
    // Glides of the feedback and of the response mix's weights, which write
    // their ramps once per chunk before the kernels read them.
    ParameterSmoother feedback;
    std::array<ParameterSmoother, kNumResponseWeights> weights;
    std::array<float, kNumLadderStages> stages{};
    // Before the ladder: removes the images of zero stuffing.
    AntiAliasFilter interpolator;
    // After the ladder: removes what would alias when every ladderFactor-th
    // sample is taken.
    AntiAliasFilter decimator;
};
