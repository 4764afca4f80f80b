#pragma once

#include "dsp/AntiAliasFilter.h"
#include "processor/ParameterSmoother.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kNumResponseWeights = 5;
using ResponseWeights = std::array<float, kNumResponseWeights>;

// Mix weights of the ladder input and the four stage outputs for a colour
// (0 low-pass .. 0.5 band-pass .. 1 high-pass) and a slope item (0..3 for 6 to
// 24 dB/oct), interpolated in the response grid.
ResponseWeights computeResponseWeights (float colour, float slope) noexcept;

// One channel's four-stage resonant ladder with its five-weight response mix,
// run oversampled between two elliptic anti-alias filters.
struct FilterEngine
{
    // Allocates the sub-sample buffer and the filter sections.
    void prepare (float rate);

    // Filters numSamples (at most kRampCapacity) samples with one cutoff in Hz
    // per sample. input and output may be the same array. This is the
    // reference form of the signal path, with the library tanh; StereoFilter
    // runs two engines at once.
    void process (const float* input, float* output, const float* cutoffs, int numSamples) noexcept;
    // Steps the feedback and weight glides once per input sample.
    void advanceSmoothers (int numSamples) noexcept;
    // Clears the ladder and the anti-alias filters, ending any ringing tail;
    // the rate, the controls and their glides stay.
    void reset() noexcept;
    // Resets where any filter state is no longer finite.
    void recoverNonFiniteState() noexcept;

    float inverseOversampledRate = 1.0f / 44100.0f;
    float oversampledRate = 44100.0f;
    ParameterSmoother feedback;
    std::array<ParameterSmoother, kNumResponseWeights> weights;
    float drive = 1.0f;
    float outputScale = 1.0f;
    float bias = 0.0f;
    float biasOffset = 0.0f;
    std::array<float, 4> stageOut{};
    std::array<float, 4> stageState{};
    AntiAliasFilter upsampler;
    AntiAliasFilter downsampler;
    // Sized for the construction state too, so that a host which processes
    // before preparing stays inside them.
    std::vector<float> subSamples = std::vector<float> (1);
    std::uint64_t subSampleCount = 1;
    // One chunk at the oversampled rate, rewritten in place by each stage.
    std::vector<double> chunkBuffer = std::vector<double> (kRampCapacity);
};
