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
    // The coefficient in a local, which the stores cannot move.
    const float coefficient = step;
    auto [leftState, rightState] = states;
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i], r = right[i];
        leftState = onePoleStep (leftState, l, coefficient);
        rightState = onePoleStep (rightState, r, coefficient);
        left[i] = l - leftState;
        right[i] = r - rightState;
    }
    states = { leftState, rightState };
}

void DcBlocker::process (float* left, int numSamples) noexcept
{
    const float coefficient = step;
    float state = states[0];
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        state = onePoleStep (state, l, coefficient);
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
