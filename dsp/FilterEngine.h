#pragma once

#include "dsp/AntiAliasFilter.h"
#include "processor/ParameterSmoother.h"

#include <array>
#include <cstdint>
#include <vector>

// One channel's four-stage resonant ladder with its five-weight response mix,
// run oversampled between two elliptic anti-alias filters.
struct FilterEngine
{
    static constexpr int kNumWeights = 5;

    // Allocates the sub-sample buffer and the filter sections.
    void prepare (float rate);

    float inverseOversampledRate = 1.0f / 44100.0f;
    float oversampledRate = 44100.0f;
    ParameterSmoother feedback;
    std::array<ParameterSmoother, kNumWeights> weights;
    float drive = 1.0f;
    float outputScale = 1.0f;
    float bias = 0.0f;
    float biasOffset = 0.0f;
    std::array<float, 4> stageOut{};
    std::array<float, 4> stageState{};
    AntiAliasFilter upsampler;
    AntiAliasFilter downsampler;
    std::vector<float> subSamples;
    std::uint64_t subSampleCount = 1;
};
