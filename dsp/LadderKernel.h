#pragma once

// The filter's reference path for one chunk of one channel,
// processReferenceChunk, in plain floats and doubles with the library tanh:
// what FilterEngine runs, and what the stereo kernel (dsp/StereoKernel.h) is
// measured against.
//
// The ladder is four one-pole stages discretised with zero-delay feedback by
// the topology-preserving transform: each stage is a trapezoidal integrator
// with gain g = pi fc / fs, its output y = (s - g u) / (1 + g) from its input
// u and state s (the stages invert), and its next state 2y - s, saturated.
// The loop through all four stages and the feedback k is solved exactly per
// sub-sample, not iterated: the fourth stage's output follows from the input
// and the four states with the divisions written out below, the ladder input
// u1 = x - k y4 from it, and the other stages from u1 in turn.
//
// The chunk is raised to the oversampled rate in one buffer, which each stage
// rewrites in place: the interpolation filter's sections one after the
// other, the ladder, then the decimation filter's sections. No stage reads
// what a later one writes, so this equals running the stages sample by
// sample.

#include "dsp/FilterChunk.h"
#include "dsp/FilterState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

// Runs one anti-alias filter's sections over the chunk, one after the other,
// in place. A filter that was never designed has no sections and passes
// nothing.
inline void runReferenceCascade (AntiAliasFilter& filter, double* values, std::size_t count) noexcept
{
    if (filter.sections.empty())
        std::fill_n (values, count, 0.0);
    for (auto& section : filter.sections)
        for (std::size_t t = 0; t < count; ++t)
            values[t] = section.step (values[t]);
}

// Runs the ladder and the response mix over the chunk's n * ladderFactor
// sub-samples in place.
inline void runReferenceLadder (FilterState& state, const float* cutoffs, std::size_t n, double* buffer) noexcept
{
    const std::size_t factor = state.ladderFactor;
    auto& s = state.stages;
    std::array<float, kNumLadderStages> y{};
    std::array<float, kNumResponseWeights> w{};

    for (std::size_t i = 0; i < n; ++i)
    {
        const float g = (cutoffs[i] * kLadderPi) * state.inverseLadderRate;
        const float k = state.feedback.ramp()[i];
        for (std::size_t m = 0; m < kNumResponseWeights; ++m)
            w[m] = state.weights[m].ramp()[i];

        const float g2 = g * g, g3 = g2 * g, g4 = g3 * g;
        const float a = 1.0f + g, a2 = a * a, a3 = a2 * a;
        const float delta = a2 * a2 + k * g4;
        const float g2a = g2 * a, ga2 = g * a2;

        for (std::size_t j = 0; j < factor; ++j)
        {
            double& subSample = buffer[i * factor + j];
            const auto x = static_cast<float> (subSample);

            y[3] = (g4 * x - g3 * s[0] + g2a * s[1] - ga2 * s[2] + a3 * s[3]) / delta;
            const float u1 = x - k * y[3];
            y[0] = (s[0] - g * u1) / a;
            y[1] = (s[1] - g * y[0]) / a;
            y[2] = (s[2] - g * y[1]) / a;

            for (std::size_t stage = 0; stage < kNumLadderStages; ++stage)
                s[stage] = std::tanh (2.0f * y[stage] - s[stage] + kLadderBias) - kLadderBiasOffset;

            subSample = w[0] * x + w[1] * y[0] + w[2] * y[1] + w[3] * y[2] + w[4] * y[3];
        }
    }
}

// Filters numSamples samples of one channel after the state's smoothers have
// produced their ramps (FilterState::advanceSmoothers); buffer holds
// numSamples * ladderFactor values. input and output may be the same array.
inline void processReferenceChunk (FilterState& state, const float* input, float* output, const float* cutoffs,
                                   int numSamples, double* buffer) noexcept
{
    if (numSamples < 1)
        return;
    const auto n = static_cast<std::size_t> (numSamples);
    const std::size_t factor = state.ladderFactor;
    const std::size_t subSamples = n * factor;

    const float gain = static_cast<float> (factor);
    stuffZeros (buffer, n, factor, [&] (std::size_t i) { return static_cast<double> (gain * input[i]); });
    runReferenceCascade (state.interpolator, buffer, subSamples);
    runReferenceLadder (state, cutoffs, n, buffer);
    runReferenceCascade (state.decimator, buffer, subSamples);
    takeFirstSubSamples (buffer, n, factor,
                         [&] (std::size_t i, double value) { output[i] = static_cast<float> (value); });
}
