#pragma once

#include "dsp/ParameterSmoother.h"

// Follows the loudness of the input sum: a hot, clipped detector, full-wave
// rectified, then an exponential glide that falls twice as fast as it rises.
struct EnvelopeFollower
{
    void prepare (float internalRate);

    // Sets the rise and fall rates from the ENV Speed value (0..1).
    void setSpeed (float value);

    // Turns the detector input into the envelope, in place; `flip` turns the
    // result upside down. At most kChunkCapacity samples.
    void process (float* samples, int numSamples, bool flip);

    // Drops the envelope to silence; the speed and its glides stay.
    void reset() noexcept;
    // Resets where the envelope is no longer finite.
    void recoverNonFiniteState() noexcept;

    float inputGain = 1.0f;
    float threshold = 0.0f;
    float ceiling = 1.0f;
    float inverseRate = 1.0f / 44100.0f;
    float state = 0.0f;
    ParameterSmoother attackRateSmoother;
    ParameterSmoother releaseRateSmoother;
    ParameterSmoother postGainSmoother;
};
