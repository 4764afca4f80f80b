#pragma once

#include "dsp/ParameterSmoother.h"

#include <cstddef>

// Follows the loudness of the input sum: a hot, clipped detector, full-wave
// rectified, then an exponential glide that falls twice as fast as it rises.
class EnvelopeFollower
{
public:
    // The glides write into the first three of the ramps, which the follower
    // reads within process.
    explicit EnvelopeFollower (SharedRamps& ramps) noexcept :
        attackRateSmoother (ramps[0]), releaseRateSmoother (ramps[1]), postGainSmoother (ramps[2])
    {
    }

    void prepare (float internalRate);

    // Sets the rise and fall rates from the ENV Speed value (0..1).
    void setSpeed (float value);

    // Turns the detector input into the envelope, in place; `flip` turns the
    // result upside down. At most kChunkCapacity samples.
    void process (float* samples, int numSamples, bool flip);

    // What process gives for the envelope where it stands, and for every
    // sample of silence once it rests at zero.
    float output (bool flip) const noexcept { return flip ? 1.0f - envelope : envelope; }
    static float restingOutput (bool flip) noexcept { return flip ? 1.0f : 0.0f; }
    // process over numSamples of silence from an envelope at zero (after
    // reset), without the samples: the glides move on, the envelope stays.
    void skipSilence (int numSamples) noexcept
    {
        attackRateSmoother.skip (numSamples);
        releaseRateSmoother.skip (numSamples);
        postGainSmoother.skip (numSamples);
    }

    // Drops the envelope to silence; the speed and its glides stay.
    void reset() noexcept;
    // Resets where the envelope is no longer finite.
    void recoverNonFiniteState() noexcept;

    // The envelope before any flip.
    float state() const noexcept { return envelope; }
    float inputGain() const noexcept { return detectorGain; }
    float ceiling() const noexcept { return detectorCeiling; }
    float inverseRate() const noexcept { return secondsPerSample; }
    const ParameterSmoother& attackRate() const noexcept { return attackRateSmoother; }
    const ParameterSmoother& releaseRate() const noexcept { return releaseRateSmoother; }
    const ParameterSmoother& postGain() const noexcept { return postGainSmoother; }
    // Lets a test start the glide from a level, or put a fault into it.
    void setStateForTesting (float value) noexcept { envelope = value; }

private:
    // The detector, the glide and the flip over n samples, with the rise and
    // fall rates and the post gain that controls gives for each.
    template <typename Controls>
    void follow (float* samples, std::size_t n, bool flip, const Controls& controls) noexcept;

    float detectorGain = 1.0f;
    float detectorCeiling = 1.0f;
    float secondsPerSample = 1.0f / 44100.0f;
    float envelope = 0.0f;
    ParameterSmoother attackRateSmoother;
    ParameterSmoother releaseRateSmoother;
    ParameterSmoother postGainSmoother;
};
