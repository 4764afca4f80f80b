#pragma once

#include <array>
#include <cstddef>

// Removes DC after the filter: each lane keeps an 8 Hz low-pass state that is
// subtracted from the signal.
struct DcBlocker
{
    static constexpr float kCutoffHz = 8.0f;

    void prepare (float newRate);
    // Removes the low-passed part from one lane's samples, in place.
    void process (std::size_t lane, float* samples, int numSamples) noexcept;
    void reset() noexcept;
    // Resets the lanes whose state is no longer finite.
    void recoverNonFiniteState() noexcept;

    float rate = 44100.0f;
    float coefficient = 0.0f;
    std::array<float, 2> states{};
};
