#include "dsp/ModulationRouting.h"

#include "dsp/LookupTable.h"

#include <algorithm>
#include <array>
#include <utility>

void computeModulationControls (const float* envelope, const ModulationRamps& ramps, float* stepRates, float* depth,
                                float* envelopeFactor, int numSamples)
{
    // One output per loop: all three in one loop do not vectorise. The
    // envelope scaled in two loops rounds the same in both.
    for (int i = 0; i < numSamples; ++i)
        stepRates[i] = envelope[i] * ramps.envSens[i] * (1.0f - ramps.ptnEnvTo[i]) + ramps.ptnSpeed[i];
    for (int i = 0; i < numSamples; ++i)
        depth[i] = std::clamp (envelope[i] * ramps.envSens[i] * ramps.ptnEnvTo[i] + ramps.modPtn[i], 0.0f, 1.0f);
    for (int i = 0; i < numSamples; ++i)
        envelopeFactor[i] = envelope[i] * ramps.modEnv[i] + (1.0f - ramps.modEnv[i]);
    lookupInPlace (stepRateTable, stepRates, numSamples);
}

void computeCutoffs (float* patternToCutoff1, float* patternToCutoff2, const float* depth, const float* envelopeFactor,
                     float* lane0, float* lane1, const ModulationRamps& ramps, bool patternMovesCutoff,
                     bool rightLaneHeard, int numSamples)
{
    const float* __restrict frequency = ramps.frequency;
    const std::array lanes{ std::pair{ patternToCutoff1, lane0 }, std::pair{ patternToCutoff2, lane1 } };
    for (size_t l = 0; l < (rightLaneHeard ? lanes.size() : 1); ++l)
    {
        const auto [io, lane] = lanes[l];
        if (patternMovesCutoff)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float mix = io[i] * depth[i] + (1.0f - depth[i]);
                io[i] = std::clamp (frequency[i] * mix * envelopeFactor[i], 0.0f, 1.0f);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                lane[i] *= io[i] * depth[i] + (1.0f - depth[i]);
                io[i] = std::clamp (frequency[i] * envelopeFactor[i], 0.0f, 1.0f);
            }
        }
        // The lookups in a pass of their own let the arithmetic above vectorise.
        lookupInPlace (cutoffTable, io, numSamples);
    }

    // A right lane nobody hears still runs through the filter: the left
    // cutoffs keep it on a sound setting at the cost of a copy.
    if (! rightLaneHeard)
        std::copy_n (patternToCutoff1, numSamples, patternToCutoff2);

    for (int i = 0; i < numSamples; ++i)
        patternToCutoff1[i] *= ramps.driftScale[i];
}

float lowestCutoff (const CutoffControls& controls) noexcept
{
    // The deepest pattern comes with the envelope at its top (the envelope is
    // at most 1), the smallest envelope factor with it at 0.
    const float deepest =
        std::clamp (kEnvSensScale * controls.envSens * controls.ptnEnvTo + controls.modPtn, 0.0f, 1.0f);
    const float patternFloor = controls.patternMovesCutoff ? 1.0f - deepest : 1.0f;
    const float x = std::clamp (controls.frequency * patternFloor * (1.0f - controls.modEnv), 0.0f, 1.0f);
    return lookup (cutoffTable, x) * (1.0f - kMaxDriftDrop * controls.drift);
}
