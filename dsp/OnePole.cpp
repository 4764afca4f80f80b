#include "dsp/OnePole.h"

#include "dsp/DcBlocker.h"

#include <algorithm>
#include <cmath>

float onePoleCoefficient (float cutoffHz, float rate)
{
    const float c = 1.0f - std::exp (-(kTwoPi * cutoffHz) / rate);
    return std::clamp (c, 0.0f, 1.0f);
}

void OnePoleFollower::prepare (float newRate, float cutoffHz)
{
    rate = newRate;
    coefficient = onePoleCoefficient (cutoffHz, newRate);
}

void OnePoleFollower::recoverNonFiniteState() noexcept
{
    if (! std::isfinite (state))
        state = 0.0f;
}

void DcBlocker::prepare (float newRate)
{
    rate = newRate;
    coefficient = onePoleCoefficient (kCutoffHz, newRate);
}

void DcBlocker::process (std::size_t lane, float* samples, int numSamples) noexcept
{
    // Locals, so that stores to samples cannot be taken for stores to them.
    const float c = coefficient;
    float state = states[lane];
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        state = state + (x - state) * c;
        samples[i] = x - state;
    }
    states[lane] = state;
}

void DcBlocker::reset() noexcept
{
    states.fill (0.0f);
}

void DcBlocker::recoverNonFiniteState() noexcept
{
    for (auto& state : states)
        if (! std::isfinite (state))
            state = 0.0f;
}
