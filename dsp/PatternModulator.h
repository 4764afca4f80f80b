#pragma once

#include "dsp/ParameterSmoother.h"
#include "dsp/SkippedClock.h"

#include <array>
#include <cstdint>
#include <vector>

// One value per step: 1 for a sounding step, 0 for a silent one.
using StepPattern = std::vector<float>;

inline constexpr int kNumStepPatterns = 13;
using StepPatternTable = std::array<StepPattern, kNumStepPatterns>;

// The thirteen rhythms offered by the pattern choices, "1" to "13".
StepPatternTable makeStepPatternTable();

// The step a phase falls in and the position 0..1 inside it, also for
// negative phases: the position is fmod (fmod (phase, 1) + 1, 1) in single
// precision, and the step is floor (phase), moved on by one where the
// position rounds up to the next step's start. |phase| < 2^31.
struct StepPosition
{
    std::int32_t step;
    float position;
};
StepPosition stepPositionOf (float x) noexcept;

inline float positionInStep (float stepPhase) noexcept
{
    return stepPositionOf (stepPhase).position;
}

// Every pattern length divides this many steps, so the clock can drop whole
// multiples of it without moving any output.
inline constexpr double kPatternCycleSteps = 1680.0;

// Brings a clock phase into (-kPatternCycleSteps, kPatternCycleSteps) without
// moving any step or in-step position; a phase that is no number at all
// starts over.
double withinPatternCycle (double phase) noexcept;

// Uniform random values for the RANDOM waveform. Each modulator owns one, so
// instances share nothing and the audio thread never locks.
class RandomSource
{
public:
    // A value in -1..1 with the resolution of a 31-bit draw.
    float nextBipolar() noexcept;

private:
    std::uint32_t state = 0x2545f491u;
};

// Waveform state of one pattern output.
class PatternWaveform
{
public:
    enum Shape
    {
        sine,
        triangle,
        sawtooth,
        ramp,
        square,
        pulse,
        randomHold // "RANDOM": a new random value each step
    };

    void setShape (int newShape) noexcept;
    // Value in -1..1 at position x (0 <= x < 1) inside a step.
    float render (float x, RandomSource& randomSource) noexcept;
    // render for each of numSamples positions, replacing them.
    void renderInPlace (float* values, int numSamples, RandomSource& randomSource) noexcept;
    // Whether rendering draws random values, so that every sample counts.
    bool drawsPerSample() const noexcept { return shape == randomHold; }

private:
    int shape = 0;
    float phaseOffset = 0.0f;
    float heldValue = 0.0f;
};

// What the pattern controls say for one audio call.
struct PatternSettings
{
    int shape = PatternWaveform::sawtooth;
    int pattern1 = 1;
    int pattern2 = 2;
    int shiftItem = 5;
    bool flip1 = false;
    bool flip2 = false;
    float width = 1.0f;
    bool sync = false;
    int syncSpeedItem = 7;
};

// Rhythmic modulation source: a step clock, two step patterns and a waveform
// inside every sounding step, giving one output per channel.
class PatternModulator
{
public:
    static constexpr float kOutputSmoothingHz = 200.0f;

    // The synced rate's glide, read within advance, and the width's, read
    // within render, take turns on the first of the ramps.
    explicit PatternModulator (SharedRamps& ramps) noexcept : rateSmoother (ramps[0]), widthSmoother (ramps[0]) {}
    // The pattern pointers may point into the object itself.
    PatternModulator (const PatternModulator&) = delete;
    PatternModulator& operator= (const PatternModulator&) = delete;

    void prepare (float internalRate);

    void configure (const PatternSettings& settings, const StepPatternTable& table);
    void setTransport (float bpm, bool playing, double positionInBeats);

    // Advances the step clock by numSamples; in free mode each sample's rate
    // comes from freeStepRates (Hz). Writes the phase of every sample; the
    // phases may take the rates' place.
    void advance (const float* freeStepRates, float* phases, int numSamples);
    // Writes both outputs (0..1) for the given phases.
    void render (const float* phases, float* output1, float* output2, int numSamples);
    // The 200 Hz one-pole on both outputs, in place.
    void smoothOutputs (float* output1, float* output2, int numSamples);

    // Moves the clock on by numSamples without rendering, where nothing but
    // the clock has to move: the waveform is not RANDOM (which draws per
    // sample) and the width and the rate hold still. A restart at the host's
    // position is taken as advance takes it. The clock then lands where
    // advance would have taken it, but for the rounding of one product
    // instead of a sum per sample. Returns false, and moves nothing, where
    // the chunk needs advance and render.
    bool skip (float freeStepRate, int numSamples);
    // Both outputs at the clock, before smoothing: what the meters show
    // while the clock skips.
    std::array<float, 2> outputsAtClock();
    // After skips: renders the samples that led up to the clock and runs the
    // output smoothing over them, long enough that it lands where it would
    // have been had it run throughout. Leaves the last smoothed outputs, at
    // most kChunkCapacity of them, in output1 and output2, and returns how
    // many.
    int rebuildOutputSmoothing (float* output1, float* output2);
    // Whether the clock has skipped since the smoothing last ran.
    bool isSkipping() const noexcept { return skipping; }
    // Returns the output smoothing to its prepared value where it is no
    // longer finite; advance already restarts a clock that is.
    void recoverNonFiniteState() noexcept;

    // The step clock, in steps.
    double phase() const noexcept { return clock; }
    // Output 2's shift against output 1, in steps.
    float shift() const noexcept { return shiftSteps; }
    float inverseRate() const noexcept { return secondsPerSample; }
    float outputSmoothingCoefficient() const noexcept { return outputStep; }
    const std::array<float, 2>& outputSmoothingState() const noexcept { return outputStates; }
    const StepPattern& output1Pattern() const noexcept { return *pattern1; }

    // Let a test start the clock or the output smoothing anywhere, or put a
    // fault into them.
    void setPhaseForTesting (double value) noexcept { clock = value; }
    void setOutputSmoothingStateForTesting (const std::array<float, 2>& states) noexcept { outputStates = states; }
    // Let a test settle the glides of the synced rate and the width.
    ParameterSmoother& rateSmootherForTesting() noexcept { return rateSmoother; }
    ParameterSmoother& widthSmootherForTesting() noexcept { return widthSmoother; }

private:
    // How many skipped samples rebuilding the output smoothing renders.
    std::int64_t rebuildWindow() const noexcept;
    // Writes both outputs for the phases at one width per sample, or
    // without widths at the width's current value.
    void renderAtWidths (const float* phases, const float* widths, float* output1, float* output2, int numSamples);
    // One output before the width mix, with its step values.
    void renderOutput (const float* phases, float phaseShift, const StepPattern& pattern, bool flip,
                       PatternWaveform& waveform, float* output, float* steps, int numSamples);

    float secondsPerSample = 1.0f / 44100.0f;
    double clock = 0.0;
    float shiftSteps = 0.0f;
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
    float outputStep = 0.0f;
    std::array<float, 2> outputStates{};

    bool syncOn = false;
    float stepsPerBeat = 1.0f;
    float syncedStepRate = 0.0f;
    float startPhase = 0.0f;
    bool restartPending = false;
    // The samples the clock skipped since the smoothing last ran.
    bool skipping = false;
    SkippedClock skippedClock;
    RandomSource randomSource;
};
