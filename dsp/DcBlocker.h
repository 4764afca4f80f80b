#pragma once

#include "dsp/OnePole.h"

#include <array>
#include <cmath>
#include <cstddef>

// Removes DC after the filter: each lane keeps an 8 Hz low-pass state that is
// subtracted from the signal.
class DcBlocker
{
public:
    static constexpr float kCutoffHz = 8.0f;
    static constexpr std::size_t kLanes = 2;

    // Sets the coefficient for the rate; the lanes keep their states.
    void prepare (float newRate);
    // Removes the low-passed part from both lanes' samples, in place, and
    // calls alongside (i) after each sample i in the same loop: a recursion
    // of its own there runs while this one waits for its last result.
    template <typename Alongside> void process (float* left, float* right, int numSamples, Alongside alongside) noexcept
    {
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
            alongside (i);
        }
        states = { leftState, rightState };
    }
    // The left lane alone, for a mono host; the right lane's state stays.
    template <typename Alongside> void process (float* left, int numSamples, Alongside alongside) noexcept
    {
        const float coefficient = step;
        float state = states[0];
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i];
            state = onePoleStep (state, l, coefficient);
            left[i] = l - state;
            alongside (i);
        }
        states[0] = state;
    }
    void reset() noexcept;
    // Resets the lanes whose state is no longer finite.
    void recoverNonFiniteState() noexcept;

    // Clears both lanes' states where both lie within level, which silence
    // would only take further down, and returns whether they are clear: then
    // silence passes unchanged and leaves them so.
    bool settleWithin (float level) noexcept
    {
        if (std::abs (states[0]) > level || std::abs (states[1]) > level)
            return false;
        reset();
        return true;
    }
    float coefficient() const noexcept { return step; }
    float state (std::size_t lane) const noexcept { return states[lane]; }
    // Lets a test put a fault into a lane's state.
    void setStateForTesting (std::size_t lane, float value) noexcept { states[lane] = value; }

private:
    float step = 0.0f;
    std::array<float, kLanes> states{};
};
