#include "dsp/ModulationRouting.h"

#include "dsp/LookupTable.h"

#include <algorithm>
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
                     float* lane0, float* lane1, const ModulationRamps& ramps, bool patternMovesCutoff, int numSamples)
{
    const float* __restrict frequency = ramps.frequency;
    for (auto [io, lane] : { std::pair{ patternToCutoff1, lane0 }, std::pair{ patternToCutoff2, lane1 } })
    {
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
