#pragma once

#include <array>

// Largest number of values a smoother produces per call; the block driver
// never hands out longer chunks.
inline constexpr int kRampCapacity = 1024;

// One-pole control smoother with a fixed 5 Hz cutoff. It writes its glide into
// `ramp`, one value per sample, and costs one test per call once settled.
struct ParameterSmoother
{
    void prepare (float rate);
    void setTarget (float value);
    void reset (float value);
    void process (int numSamples);
    // Whether the last process call wrote one value throughout: the smoother
    // is idle, or its glide had already stalled in single precision.
    bool isSteady() const noexcept { return ! active || stalled; }

    float sampleRate = 44100.0f;
    float cutoffHz = 5.0f;
    float coefficient = 0.0f;
    float target = 0.0f;
    float current = 0.0f;
    bool active = false;
    bool stalled = false;
    std::array<float, kRampCapacity> ramp{};
};
