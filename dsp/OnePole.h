#pragma once

#include <array>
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

// Runs a one-pole low-pass over two lanes of values in place, from and into
// their states. Both lanes share one loop, so that one lane's step runs while
// the other waits for its last result.
inline void smoothInPlace (std::array<float, 2>& states, float coefficient, float* first, float* second,
                           int numSamples) noexcept
{
    auto [a, b] = states;
    for (int i = 0; i < numSamples; ++i)
    {
        a = onePoleStep (a, first[i], coefficient);
        b = onePoleStep (b, second[i], coefficient);
        first[i] = a;
        second[i] = b;
    }
    states = { a, b };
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
