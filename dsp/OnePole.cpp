/*
 * Derives one-pole coefficients from cutoff and rate, and keeps a follower's state finite.
 */
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

float onePoleCoefficient (float cutoffHz, float rate)
{
    const float c = 1.0f - std::exp (-(kTwoPi * cutoffHz) / rate);
    // With a positive cutoff, rate 0 gives 1.
    return std::clamp (c, 0.0f, 1.0f);
}

void OnePoleFollower::prepare (float newRate, float cutoffHz)
{
    step = onePoleCoefficient (cutoffHz, newRate);
}

void OnePoleFollower::recoverNonFiniteState() noexcept
{
    zeroIfNonFinite (value);
}
