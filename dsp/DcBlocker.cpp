#include "dsp/DcBlocker.h"

#include "dsp/OnePole.h"

#include <cmath>

void DcBlocker::prepare (float newRate)
{
    step = onePoleCoefficient (kCutoffHz, newRate);
}

void DcBlocker::process (float* left, float* right, int numSamples) noexcept
{
    // Both lanes in one loop, so that one lane's step runs while the other
    // waits for its last result.
    auto [leftState, rightState] = states;
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i], r = right[i];
        leftState = onePoleStep (leftState, l, step);
        rightState = onePoleStep (rightState, r, step);
        left[i] = l - leftState;
        right[i] = r - rightState;
    }
    states = { leftState, rightState };
}

void DcBlocker::process (float* left, int numSamples) noexcept
{
    float state = states[0];
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        state = onePoleStep (state, l, step);
        left[i] = l - state;
    }
    states[0] = state;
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
