#pragma once

#include <array>

// Removes DC after the filter: each lane keeps an 8 Hz low-pass state that is
// subtracted from the signal.
struct DcBlocker
{
    static constexpr float kCutoffHz = 8.0f;

    void prepare (float newRate);

    float rate = 44100.0f;
    float coefficient = 0.0f;
    std::array<float, 2> states{};
};
