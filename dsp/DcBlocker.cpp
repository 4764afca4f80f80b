#include "dsp/DcBlocker.h"

#include "dsp/OnePole.h"

#include <cmath>

void DcBlocker::prepare (float newRate)
{
    step = onePoleCoefficient (kCutoffHz, newRate);
}

void DcBlocker::process (std::size_t lane, float* samples, int numSamples) noexcept
{
    float state = states[lane];
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        state = onePoleStep (state, x, step);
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
        zeroIfNonFinite (state);
}
