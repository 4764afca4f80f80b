#include "dsp/FilterEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// The ladder runs at 88200 Hz or above.
constexpr float kMinimumOversampledRate = 88200.0f;
// Anti-alias edges relative to the engine rate: 20000 and 22049 Hz at 44100 Hz.
constexpr float kPassEdgeRatio = 0.45351473f;
constexpr float kStopEdgeRatio = 0.49997732f;
constexpr float kPi = 3.1415927f;

constexpr int kColourRows = 5;
constexpr int kSlopeColumns = 4;

// Weights of input and stages 1..4 per colour row (low-pass, two band-pass
// blends, band-pass, high-pass) and slope column. Odd stages invert, hence
// the signs.
constexpr std::array<std::array<ResponseWeights, kSlopeColumns>, kColourRows> responseGrid{ {
    { { { 0, -1, 0, 0, 0 }, { 0, 0, 1, 0, 0 }, { 0, 0, 0, -1, 0 }, { 0, 0, 0, 0, 1 } } },
    { { { 0, -1.75f, -1.5f, 0, 0 },
        { 0, 0, 2.2f, 1.95f, 0 },
        { 0, 0, 3.0f, 5.75f, 3.0f },
        { 0, 0, 0, -2.325f, -2.075f } } },
    { { { 0, -2, -2, 0, 0 }, { 0, 0, 2.6f, 2.6f, 0 }, { 0, 0, 4, 8, 4 }, { 0, 0, 0, -3.1f, -3.1f } } },
    { { { 0.25f, -1.25f, -1.5f, 0, 0 },
        { 0.25f, 0.5f, 2.2f, 1.95f, 0 },
        { 0.25f, 0.75f, 3.75f, 6.25f, 3.0f },
        { 0.25f, 1.0f, 1.5f, -1.325f, -2.075f } } },
    { { { 1, 1, 0, 0, 0 }, { 1, 2, 1, 0, 0 }, { 1, 3, 3, 1, 0 }, { 1, 4, 6, 4, 1 } } },
} };

struct GridPosition
{
    size_t index, next;
    float fraction;
};

GridPosition gridPosition (float position, int last)
{
    const int index = std::clamp (static_cast<int> (std::floor (position)), 0, last);
    const int next = std::min (index, last - 1) + 1;
    return { static_cast<size_t> (index), static_cast<size_t> (next), position - static_cast<float> (index) };
}
} // namespace

ResponseWeights computeResponseWeights (float colour, float slope) noexcept
{
    const auto row = gridPosition (colour * 4.0f, kColourRows - 1);
    const auto column = gridPosition (slope * 0.33333334f * 3.0f, kSlopeColumns - 1);
    const float fr = row.fraction;
    const float fc = column.fraction;

    ResponseWeights weights{};
    for (size_t n = 0; n < kNumResponseWeights; ++n)
    {
        const float atColumn =
            (1.0f - fr) * responseGrid[row.index][column.index][n] + fr * responseGrid[row.next][column.index][n];
        const float atNextColumn =
            (1.0f - fr) * responseGrid[row.index][column.next][n] + fr * responseGrid[row.next][column.next][n];
        weights[n] = (1.0f - fc) * atColumn + fc * atNextColumn;
    }
    return weights;
}

void FilterEngine::prepare (float rate)
{
    const float factor = std::ceil (kMinimumOversampledRate / rate);
    subSampleCount = static_cast<std::uint64_t> (factor);
    oversampledRate = factor * rate;
    inverseOversampledRate = 1.0f / oversampledRate;

    feedback.prepare (oversampledRate);
    for (auto& weight : weights)
        weight.prepare (oversampledRate);

    stageOut.fill (0.0f);
    stageState.fill (0.0f);

    const float passEdge = kPassEdgeRatio * rate;
    const float stopEdge = kStopEdgeRatio * rate;
    upsampler.design (oversampledRate, passEdge, stopEdge);
    downsampler.design (oversampledRate, passEdge, stopEdge);

    subSamples.resize (subSampleCount, 0.0f);
}

void FilterEngine::process (const float* input, float* output, const float* cutoffs, int numSamples) noexcept
{
    feedback.process (numSamples);
    for (auto& weight : weights)
        weight.process (numSamples);

    const auto factor = static_cast<float> (subSampleCount);
    auto& s = stageState;
    auto& y = stageOut;

    for (size_t i = 0; i < static_cast<size_t> (std::max (numSamples, 0)); ++i)
    {
        const float g = (cutoffs[i] * kPi) * inverseOversampledRate;
        const float k = feedback.ramp[i];
        const float w0 = weights[0].ramp[i], w1 = weights[1].ramp[i], w2 = weights[2].ramp[i], w3 = weights[3].ramp[i],
                    w4 = weights[4].ramp[i];

        const float g2 = g * g, g3 = g2 * g, g4 = g3 * g;
        const float a = 1.0f + g, a2 = a * a, a3 = a2 * a;
        const float delta = a2 * a2 + k * g4;
        const float inputSample = input[i];

        for (size_t j = 0; j < subSampleCount; ++j)
        {
            const float stuffed = j == 0 ? factor * inputSample : 0.0f;
            const auto x = static_cast<float> (upsampler.processSample (stuffed));

            // Exact simultaneous solution of the four zero-delay stages from the old states.
            y[3] = (g4 * x - g3 * s[0] + g2 * a * s[1] - g * a2 * s[2] + a3 * s[3]) / delta;
            const float u1 = x - k * y[3];
            y[0] = (s[0] - g * u1) / a;
            y[1] = (s[1] - g * y[0]) / a;
            y[2] = (s[2] - g * y[1]) / a;

            for (size_t n = 0; n < 4; ++n)
                s[n] = outputScale * (std::tanh (drive * (2.0f * y[n] - s[n]) + bias) - biasOffset);

            const float mixed = w0 * x + w1 * y[0] + w2 * y[1] + w3 * y[2] + w4 * y[3];
            subSamples[j] = static_cast<float> (downsampler.processSample (mixed));
        }

        output[i] = subSamples[0];
    }
}
