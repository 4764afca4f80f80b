#pragma once

#include "dsp/ChunkCapacity.h"

#include <array>

// One-pole control smoother with a fixed 5 Hz cutoff. Each process call
// writes its glide into ramp(), one value per sample, and costs one test once
// settled.
class ParameterSmoother
{
public:
    static constexpr float kCutoffHz = 5.0f;
    using Ramp = std::array<float, kChunkCapacity>;

    // Sets the coefficient for the rate and jumps to the target.
    void prepare (float rate);
    // Starts a glide towards value. Changes within an inaudible tolerance,
    // and NaN, are dropped.
    void setTarget (float value);
    // Jumps to value without a glide.
    void reset (float value);
    // Writes the next numSamples (at most kChunkCapacity) values of the glide.
    // Inline, so that an idle smoother costs its callers no call.
    void process (int numSamples)
    {
        if (active)
            glide (numSamples);
    }
    // Whether the last process call wrote one value throughout: the smoother
    // is idle, or its glide had already stalled in single precision.
    bool isSteady() const noexcept { return ! active || stalled; }

    // The values of the last process call, one per sample.
    const Ramp& ramp() const noexcept { return values; }
    float target() const noexcept { return targetValue; }
    float current() const noexcept { return currentValue; }
    bool isGliding() const noexcept { return active; }
    float coefficient() const noexcept { return step; }
    // Lets a test mark the ramp to see that an idle smoother leaves it alone.
    Ramp& rampForTesting() noexcept { return values; }

private:
    void glide (int numSamples);

    float step = 0.0f;
    float targetValue = 0.0f;
    float currentValue = 0.0f;
    bool active = false;
    bool stalled = false;
    Ramp values{};
};
