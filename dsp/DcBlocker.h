#pragma once

#include <array>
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
    // Removes the low-passed part from both lanes' samples, in place.
    void process (float* left, float* right, int numSamples) noexcept;
    // The left lane alone, for a mono host; the right lane's state stays.
    void process (float* left, int numSamples) noexcept;
    void reset() noexcept;
    // Resets the lanes whose state is no longer finite.
    void recoverNonFiniteState() noexcept;

    float coefficient() const noexcept { return step; }
    float state (std::size_t lane) const noexcept { return states[lane]; }
    // Lets a test put a fault into a lane's state.
    void setStateForTesting (std::size_t lane, float value) noexcept { states[lane] = value; }

private:
    float step = 0.0f;
    std::array<float, kLanes> states{};
};
