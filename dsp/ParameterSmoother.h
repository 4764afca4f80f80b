#pragma once

#include "dsp/SharedRamp.h"

// One-pole control smoother with a fixed 5 Hz cutoff. Each process call
// writes its glide into ramp(), one value per sample, and costs one test once
// settled. The ramp is shared (SharedRamp): it holds this smoother's values
// from its process call until another smoother on the same ramp processes.
class ParameterSmoother
{
public:
    static constexpr float kCutoffHz = 5.0f;
    using Ramp = SharedRamp::Values;

    explicit ParameterSmoother (SharedRamp& storage) noexcept : shared (&storage) {}

    // Sets the coefficient for the rate and jumps to the target.
    void prepare (float rate);
    // Starts a glide towards value. Changes within an inaudible tolerance,
    // and NaN, are dropped.
    void setTarget (float value);
    // Jumps to value without a glide.
    void reset (float value);
    // Writes the next numSamples (at most kRampCapacity) values of the glide.
    // Inline, so that a steady smoother whose value is still in its ramp
    // costs its callers no call.
    void process (int numSamples)
    {
        if (active && ! stalled)
            glide<true> (numSamples);
        else
            shared->hold (currentValue, numSamples);
    }
    // Moves the glide on by numSamples as process does, without writing its
    // ramp, for a chunk that reads none.
    void skip (int numSamples)
    {
        if (active && ! stalled)
            glide<false> (numSamples);
    }
    // Whether the last process call wrote one value throughout: the smoother
    // is idle, or its glide had already stalled in single precision.
    bool isSteady() const noexcept { return ! active || stalled; }

    // The values of the last process call, one per sample.
    const Ramp& ramp() const noexcept { return shared->values(); }
    float target() const noexcept { return targetValue; }
    float current() const noexcept { return currentValue; }
    bool isGliding() const noexcept { return active; }
    float coefficient() const noexcept { return step; }
    // Lets a test mark the ramp to see that an idle smoother leaves it alone.
    Ramp& rampForTesting() noexcept { return shared->valuesForTesting(); }

private:
    template <bool writesRamp> void glide (int numSamples);

    SharedRamp* shared;
    float step = 0.0f;
    float targetValue = 0.0f;
    float currentValue = 0.0f;
    bool active = false;
    bool stalled = false;
};
