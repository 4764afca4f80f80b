#pragma once

#include <cmath>

// 2 pi as the single-precision constant every coefficient is computed with.
inline constexpr float kTwoPi = 6.2831855f;

// Per-sample coefficient of a one-pole low-pass at cutoffHz, clamped to [0, 1]
// so that a zero or negative rate freezes or bypasses the glide instead of
// making it unstable.
float onePoleCoefficient (float cutoffHz, float rate);

// One step of a one-pole low-pass from state towards x. Every follower, glide
// and smoother takes this same step, for floats and for register lanes alike,
// so they all round the same way.
template <typename Value> inline Value onePoleStep (Value state, Value x, Value coefficient) noexcept
{
    return state + (x - state) * coefficient;
}

// A filter state that a fault made non-finite goes back to silence.
inline void zeroIfNonFinite (float& state) noexcept
{
    if (! std::isfinite (state))
        state = 0.0f;
}

// Runs a one-pole low-pass over values in place, starting from state, and
// returns the state it ends in.
inline float smoothInPlace (float state, float coefficient, float* values, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        state = onePoleStep (state, values[i], coefficient);
        values[i] = state;
    }
    return state;
}

// A one-pole low-pass state with its coefficient: the meter followers.
class OnePoleFollower
{
public:
    // Sets the coefficient for the rate; the state stays.
    void prepare (float newRate, float cutoffHz);
    void recoverNonFiniteState() noexcept;

    float coefficient() const noexcept { return step; }
    float state() const noexcept { return value; }
    // The meters run their followers side by side, one per register lane,
    // and hand each its state back after a chunk.
    void setState (float newState) noexcept { value = newState; }

private:
    float step = 0.0f;
    float value = 0.0f;
};
