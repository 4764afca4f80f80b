#include "dsp/FilterEngine.h"

#include <cmath>

namespace
{
// The ladder runs at 88200 Hz or above.
constexpr float kMinimumOversampledRate = 88200.0f;
// Anti-alias edges relative to the engine rate: 20000 and 22049 Hz at 44100 Hz.
constexpr float kPassEdgeRatio = 0.45351473f;
constexpr float kStopEdgeRatio = 0.49997732f;
} // namespace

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
