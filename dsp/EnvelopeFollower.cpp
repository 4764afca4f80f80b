/*
 * Turns a chunk of detector input into an envelope in place: gain, clipping and rectifying first,
 * then a one-pole glide with separate rates for rising and falling. Both rates and the post gain
 * are smoothed, so process chooses once per chunk between constant and per-sample values, and
 * follow runs the same loops on either. The envelope carries over from chunk to chunk.
 */
#include "dsp/EnvelopeFollower.h"

#include "dsp/LookupTable.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDetectorGain = 16.0f;
constexpr float kDetectorCeiling = 0.5011872f; // 10^-0.3
// The clipped detector peaks at 0.5011872 * 2, about 1.0024, so a flipped envelope can dip to
// about -0.0024.
constexpr float kPostGain = 2.0f;
// Keeps the rates finite at the shortest time constant.
constexpr float kTimeEpsilon = 0.00001f;

// The glides' values at each sample: from their ramps while any of them
// glides, else their steady values, which their shared ramps need not hold.
struct GlidingControls
{
    float attack (size_t i) const noexcept { return attackRates[i]; }
    float release (size_t i) const noexcept { return releaseRates[i]; }
    float postGain (size_t i) const noexcept { return postGains[i]; }

    const float* attackRates;
    const float* releaseRates;
    const float* postGains;
};

struct SteadyControls
{
    float attack (size_t) const noexcept { return attackRate; }
    float release (size_t) const noexcept { return releaseRate; }
    float postGain (size_t) const noexcept { return gain; }

    float attackRate, releaseRate, gain;
};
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
    // Rates are per second: a time of 0.1 s gives about 10 for the rise and, from half the time,
    // about 20 for the fall.
    attackRateSmoother.setTarget (1.0f / (time + kTimeEpsilon));
    releaseRateSmoother.setTarget (1.0f / (0.5f * time + kTimeEpsilon));
}

void EnvelopeFollower::process (float* samples, int numSamples, bool flip)
{
    const auto n = static_cast<size_t> (numSamples);
    if (attackRateSmoother.isSteady() && releaseRateSmoother.isSteady() && postGainSmoother.isSteady())
    {
        follow (
            samples, n, flip,
            SteadyControls{ attackRateSmoother.current(), releaseRateSmoother.current(), postGainSmoother.current() });
        return;
    }

    // One gliding control is enough to come here, yet all three must write their ramps, since
    // follow reads every one.
    attackRateSmoother.process (numSamples);
    releaseRateSmoother.process (numSamples);
    postGainSmoother.process (numSamples);
    follow (samples, n, flip,
            GlidingControls{ attackRateSmoother.ramp().data(), releaseRateSmoother.ramp().data(),
                             postGainSmoother.ramp().data() });
}

template <typename Controls>
void EnvelopeFollower::follow (float* samples, size_t n, bool flip, const Controls& controls) noexcept
{
    // The detector: the input raised by its gain, clipped at the ceiling and
    // rectified, then the post gain.
    for (size_t i = 0; i < n; ++i)
        samples[i] = std::abs (std::clamp (samples[i] * detectorGain, -detectorCeiling, detectorCeiling)) *
                     controls.postGain (i);

    float s = envelope;
    for (size_t i = 0; i < n; ++i)
    {
        const float y = samples[i];
        const float rate = y >= s ? controls.attack (i) : controls.release (i);
        // Moves s by a fraction of its distance to y: a rate of 100 at 50000 samples per second
        // closes 0.002 of the gap.
        s = (y - s) * rate * secondsPerSample + s;
        samples[i] = s;
    }
    envelope = s;

    // Runs after the envelope is stored, so the state stays unflipped and flip can change between
    // chunks without a jump in it.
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
    // Each sample builds on the last, so a NaN left here would persist through every later chunk.
    zeroIfNonFinite (envelope);
}
