#pragma once

#include "processor/ParameterSmoother.h"

#include <array>
#include <vector>

// One value per step: 1 for a sounding step, 0 for a silent one.
using StepPattern = std::vector<float>;

inline constexpr int kNumStepPatterns = 13;
using StepPatternTable = std::array<StepPattern, kNumStepPatterns>;

// The thirteen rhythms offered by the pattern choices, "1" to "13".
StepPatternTable makeStepPatternTable();

// Waveform state of one pattern output.
struct PatternWaveform
{
    int shape = 0;
    float phaseOffset = 0.0f;
    float heldValue = 0.0f;
};

// Rhythmic modulation source: a step clock, two step patterns and a waveform
// inside every sounding step, giving one output per channel.
struct PatternModulator
{
    static constexpr float kOutputSmoothingHz = 200.0f;

    PatternModulator() = default;
    // The pattern pointers may point into the object itself.
    PatternModulator (const PatternModulator&) = delete;
    PatternModulator& operator= (const PatternModulator&) = delete;

    void prepare (float internalRate);

    float inverseRate = 1.0f / 44100.0f;
    double phase = 0.0;
    float shift = 0.0f;
    bool flip1 = false;
    bool flip2 = false;
    ParameterSmoother rateSmoother;
    ParameterSmoother widthSmoother;
    PatternWaveform waveform1;
    PatternWaveform waveform2;
    StepPattern defaultPattern1{ 1.0f, 1.0f };
    const StepPattern* pattern1 = &defaultPattern1;
    StepPattern defaultPattern2{ 1.0f, 1.0f };
    const StepPattern* pattern2 = &defaultPattern2;
    float outputSmoothingRate = 44100.0f;
    float outputSmoothingCoefficient = 0.0f;
    std::array<float, 2> outputSmoothingState{};
};
