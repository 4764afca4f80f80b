/*
 * Turns samples into an envelope in place: gain, clipping and rectifying, then a one-pole glide
 * whose rate depends on direction. prepare comes first, since it sets the sample period and the
 * gains. setSpeed only sets targets; process advances the smoothers and carries the envelope from
 * call to call.
 */
#include "dsp/EnvelopeFollower.h"

#include "dsp/LookupTable.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDetectorGain = 16.0f;
// With a gain of 16, inputs beyond about 0.031 reach this ceiling, which the settled post gain
// turns into about 1.002.
constexpr float kDetectorCeiling = 0.5011872f; // 10^-0.3
constexpr float kPostGain = 2.0f;
// Keeps the rates finite at the shortest time constant.
constexpr float kTimeEpsilon = 0.00001f;
} // namespace

void EnvelopeFollower::prepare (float internalRate)
{
    secondsPerSample = 1.0f / internalRate;
    reset();
    attackRateSmoother.prepare (internalRate);
    releaseRateSmoother.prepare (internalRate);
    postGainSmoother.prepare (internalRate);
    detectorGain = kDetectorGain;
    detectorCeiling = kDetectorCeiling;
    postGainSmoother.setTarget (kPostGain);
}

void EnvelopeFollower::setSpeed (float value)
{
    const float time = lookup (envelopeTimeTable, value);
    attackRateSmoother.setTarget (1.0f / (time + kTimeEpsilon));
    // Release runs at about twice the attack rate: a time of 0.1 s gives roughly 10 and 20 per
    // second.
    releaseRateSmoother.setTarget (1.0f / (0.5f * time + kTimeEpsilon));
}

void EnvelopeFollower::process (float* samples, int numSamples, bool flip)
{
    const auto n = static_cast<size_t> (numSamples);

    attackRateSmoother.process (numSamples);
    releaseRateSmoother.process (numSamples);
    postGainSmoother.process (numSamples);

    // The detector: the input raised by its gain, clipped at the ceiling and
    // rectified, then the post gain.
    for (size_t i = 0; i < n; ++i)
        samples[i] = std::abs (std::clamp (samples[i] * detectorGain, -detectorCeiling, detectorCeiling)) *
                     postGainSmoother.ramp()[i];

    float s = envelope;
    for (size_t i = 0; i < n; ++i)
    {
        const float y = samples[i];
        const float rate = y >= s ? attackRateSmoother.ramp()[i] : releaseRateSmoother.ramp()[i];
        s = (y - s) * rate * secondsPerSample + s;
        samples[i] = s;
    }
    // Stored before the flip, so the next call continues from the unflipped level.
    envelope = s;

    if (flip)
        for (size_t i = 0; i < n; ++i)
            samples[i] = 1.0f - samples[i];
}

void EnvelopeFollower::reset() noexcept
{
    envelope = 0.0f;
}

void EnvelopeFollower::recoverNonFiniteState() noexcept
{
    zeroIfNonFinite (envelope);
}
