#include "dsp/PatternModulator.h"

#include "dsp/OnePole.h"
#include "dsp/Simd.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

namespace
{
// Steps per beat (a quarter note) of each sync note value.
constexpr std::array<float, 17> syncStepTable{ 0.125f, 0.25f, 0.333333f, 0.375f,    0.5f, 0.666667f,
                                               0.75f,  1.0f,  1.25f,     1.333333f, 1.5f, 1.75f,
                                               2.0f,   2.25f, 3.0f,      4.0f,      8.0f };

// Shift of output 2 in steps for each shift item.
constexpr std::array<float, 11> shiftTable{ -0.5f,  -0.333333f, -0.25f, -0.166667f, -0.125f, 0.0f,
                                            0.125f, 0.166667f,  0.25f,  0.333333f,  0.5f };

constexpr float kRandomDrawPosition = 0.999f;
constexpr float kSecondsPerMinuteInverse = 0.016666668f;

template <size_t size> int itemIndex (int item)
{
    return std::clamp (item, 0, static_cast<int> (size) - 1);
}

float stepValue (const StepPattern& pattern, std::int32_t step, bool flip)
{
    const auto length = static_cast<std::int32_t> (pattern.size());
    step %= length;
    if (step < 0)
        step += length;
    const float value = pattern[static_cast<size_t> (step)];
    return flip ? 1.0f - value : value;
}

// The fraction of a non-negative value, exactly as fmod (value, 1) gives it:
// value - trunc (value) loses nothing for floats. Phases stay far inside the
// 32-bit range.
float fractionOf (float value) noexcept
{
    return value - static_cast<float> (static_cast<std::int32_t> (value));
}
} // namespace

double withinPatternCycle (double phase) noexcept
{
    return std::isfinite (phase) ? std::fmod (phase, kPatternCycleSteps) : 0.0;
}

StepPosition stepPositionOf (float x) noexcept
{
    // fmod (fmod (x, 1) + 1, 1) without the library calls: the inner fmod is
    // x - trunc (x), and the sum lies in 0..2, where the outer one subtracts
    // the sum's whole part. Both are exact, so the position is the same to
    // the bit. Each whole unit of the sum counts one step on from the step
    // before the truncated one. No branches, so that a loop over it
    // vectorises.
    const auto truncated = static_cast<std::int32_t> (x);
    const float shifted = (x - static_cast<float> (truncated)) + 1.0f;
    const auto whole = static_cast<std::int32_t> (shifted);
    return { truncated + whole - 1, shifted - static_cast<float> (whole) };
}

StepPatternTable makeStepPatternTable()
{
    static constexpr std::array<std::string_view, kNumStepPatterns> steps{
        "11",
        "10",
        "100",
        "1000",
        "1100",
        "10101",
        "11100",
        "1010110",
        "11011010",
        "1001001000101000",
        "101010100100100101010",
        "011101100110000101110011011010000110010101101100",
        "011011010110010101101100011101100110100101110010",
    };

    StepPatternTable table;
    for (size_t p = 0; p < steps.size(); ++p)
        for (const char step : steps[p])
            table[p].push_back (step == '1' ? 1.0f : 0.0f);
    return table;
}

float RandomSource::nextBipolar() noexcept
{
    // xorshift32, reduced to 31 bits like the C library's generator.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const auto draw = static_cast<float> (state >> 1);
    return draw * 4.656613e-10f * 2.0f - 1.0f;
}

void PatternWaveform::setShape (int newShape) noexcept
{
    shape = newShape;
    phaseOffset = (shape == sine || shape == triangle) ? 0.75f : 0.0f;
}

float PatternWaveform::render (float x, RandomSource& randomSource) noexcept
{
    renderInPlace (&x, 1, randomSource);
    return x;
}

void PatternWaveform::renderInPlace (float* values, int numSamples, RandomSource& randomSource) noexcept
{
    // One switch per call; each shape's loop is then plain arithmetic.
    const auto each = [&] (auto shapeOf)
    {
        for (int i = 0; i < numSamples; ++i)
            values[i] = shapeOf (values[i]);
    };
    const float o = phaseOffset;
    switch (shape)
    {
    case triangle:
        return each (
            [o] (float x)
            {
                const float h = fractionOf (x + o + 0.75f);
                return std::abs (2.0f * h - 1.0f) * 2.0f - 1.0f;
            });
    case sawtooth:
        return each ([o] (float x) { return -((x + o) * 2.0f - 1.0f); });
    case ramp:
        return each ([o] (float x) { return (x + o) * 2.0f - 1.0f; });
    case square:
        return each ([o] (float x) { return x + o < 0.5f ? 1.0f : -1.0f; });
    case pulse:
        return each ([o] (float x) { return x + o < 0.25f ? 1.0f : -1.0f; });
    case randomHold:
        return each (
            [&] (float x)
            {
                if (x > kRandomDrawPosition)
                    heldValue = randomSource.nextBipolar();
                return heldValue;
            });
    default:
        return each ([o] (float x) { return std::sin (kTwoPi * (x + o)); });
    }
}

void PatternModulator::prepare (float internalRate)
{
    // Skipped samples at the old rate cannot be found again at the new one.
    skipping = false;
    secondsPerSample = 1.0f / internalRate;
    rateSmoother.prepare (internalRate);
    widthSmoother.prepare (internalRate);
    outputStep = onePoleCoefficient (kOutputSmoothingHz, internalRate);
}

void PatternModulator::configure (const PatternSettings& settings, const StepPatternTable& table)
{
    waveform1.setShape (settings.shape);
    waveform2.setShape (settings.shape);
    pattern1 = &table[static_cast<size_t> (itemIndex<kNumStepPatterns> (settings.pattern1))];
    pattern2 = &table[static_cast<size_t> (itemIndex<kNumStepPatterns> (settings.pattern2))];
    widthSmoother.setTarget (settings.width);
    shiftSteps = shiftTable[static_cast<size_t> (itemIndex<shiftTable.size()> (settings.shiftItem))];
    flip1 = settings.flip1;
    flip2 = settings.flip2;
    syncOn = settings.sync;
    stepsPerBeat = syncStepTable[static_cast<size_t> (itemIndex<syncStepTable.size()> (settings.syncSpeedItem))];
}

void PatternModulator::setTransport (float bpm, bool playing, double positionInBeats)
{
    syncedStepRate = stepsPerBeat * bpm * kSecondsPerMinuteInverse;
    restartPending = playing;
    startPhase =
        playing ? static_cast<float> (withinPatternCycle (positionInBeats * static_cast<double> (stepsPerBeat))) : 0.0f;
}

void PatternModulator::advance (const float* freeStepRates, float* phases, int numSamples)
{
    const float* rates = freeStepRates;
    if (syncOn)
    {
        rateSmoother.setTarget (syncedStepRate);
        if (restartPending)
        {
            clock = static_cast<double> (startPhase);
            restartPending = false;
        }
        rateSmoother.process (numSamples);
        rates = rateSmoother.ramp().data();
    }

    for (int i = 0; i < numSamples; ++i)
    {
        clock += static_cast<double> (rates[i] * secondsPerSample);
        // Whole pattern cycles are dropped before the phase is narrowed, so
        // the in-step position keeps its detail however long the clock runs.
        if (clock >= kPatternCycleSteps)
            clock = withinPatternCycle (clock);
        phases[i] = static_cast<float> (clock);
    }

    // Rates that are no numbers (a fault upstream) would give steps that no
    // integer holds; the chunk plays the clock's start instead.
    if (! std::isfinite (clock))
    {
        clock = 0.0;
        std::fill (phases, phases + numSamples, 0.0f);
    }
}

void PatternModulator::render (const float* phases, float* output1, float* output2, int numSamples)
{
    // A steady width is read as its value, which its shared ramp need not
    // hold.
    if (widthSmoother.isSteady())
    {
        widthSmoother.skip (numSamples);
        renderAtWidths (phases, nullptr, output1, output2, numSamples);
        return;
    }
    widthSmoother.process (numSamples);
    renderAtWidths (phases, widthSmoother.ramp().data(), output1, output2, numSamples);
}

void PatternModulator::renderAtWidths (const float* phases, const float* widths, float* output1, float* output2,
                                       int numSamples)
{
    const auto n = static_cast<size_t> (numSamples);
    std::array<float, kChunkCapacity> steps1;
    std::array<float, kChunkCapacity> steps2;

    // Output 1 reads the phases unshifted: adding 0 changes no step and no
    // position.
    renderOutput (phases, 0.0f, *pattern1, flip1, waveform1, output1, steps1.data(), numSamples);
    renderOutput (phases, shiftSteps, *pattern2, flip2, waveform2, output2, steps2.data(), numSamples);

    const auto mix = [&] (size_t i, float width)
    {
        const float normaliser = std::clamp (steps1[i] + steps2[i], 1.0f, 2.0f) * (1.0f - width) + width;
        const float o1 = output1[i];
        const float o2 = output2[i];
        output1[i] = (o1 + (1.0f - width) * o2) / normaliser;
        output2[i] = (o2 + (1.0f - width) * o1) / normaliser;
    };
    if (widths == nullptr)
    {
        const float width = widthSmoother.current();
        for (size_t i = 0; i < n; ++i)
            mix (i, width);
    }
    else
        for (size_t i = 0; i < n; ++i)
            mix (i, widths[i]);
}

void PatternModulator::renderOutput (const float* phases, float phaseShift, const StepPattern& pattern, bool flip,
                                     PatternWaveform& waveform, float* output, float* steps, int numSamples)
{
    // The steps and in-step positions, the step values, the waveform over
    // the positions in place, then the gate.
    const auto n = static_cast<size_t> (numSamples);
    std::array<std::int32_t, kChunkCapacity> stepIndices;
    for (size_t i = 0; i < n; ++i)
    {
        const auto [step, position] = stepPositionOf (phases[i] + phaseShift);
        stepIndices[i] = step;
        output[i] = position;
    }
    // A step lasts many samples, so its value, which takes a division to
    // find, is looked up once per step, and four samples inside one step
    // take it at once.
    std::int32_t lastStep = std::numeric_limits<std::int32_t>::min();
    float lastValue = 0.0f;
    const auto takeStep = [&] (size_t k)
    {
        if (stepIndices[k] != lastStep)
        {
            lastStep = stepIndices[k];
            lastValue = stepValue (pattern, lastStep, flip);
        }
        steps[k] = lastValue;
    };
    size_t start = 0;
    for (; start + 4 <= n; start += 4)
    {
        using namespace vashel::simd;
        if (allEqual (Int4::load (stepIndices.data() + start), Int4::splat (lastStep)))
            Float4::splat (lastValue).store (steps + start);
        else
            for (size_t k = start; k < start + 4; ++k)
                takeStep (k);
    }
    for (; start < n; ++start)
        takeStep (start);
    waveform.renderInPlace (output, numSamples, randomSource);
    for (size_t i = 0; i < n; ++i)
        output[i] = (output[i] + 1.0f) * 0.5f * steps[i];
}

void PatternModulator::smoothOutputs (float* output1, float* output2, int numSamples)
{
    smoothInPlace (outputStates, outputStep, output1, output2, numSamples);
}

bool PatternModulator::skip (float freeStepRate, int numSamples)
{
    if (syncOn)
        rateSmoother.setTarget (syncedStepRate);
    const bool onlyTheClockMoves = ! waveform1.drawsPerSample() && ! waveform2.drawsPerSample() &&
                                   widthSmoother.isSteady() && (! syncOn || rateSmoother.isSteady());
    const float rate = syncOn ? rateSmoother.current() : freeStepRate;
    const auto increment = static_cast<double> (rate * secondsPerSample);
    // One skip runs at one rate, so that the samples it passes can be found
    // again.
    if (! onlyTheClockMoves || (skipping && ! std::equal_to<double>() (increment, skippedClock.increment())))
        return false;

    if (! skipping)
        skippedClock.begin (restartPending ? static_cast<double> (startPhase) : clock, increment);
    else if (restartPending && ! skippedClock.restartAt (static_cast<double> (startPhase), rebuildWindow()))
        return false;
    skipping = true;
    restartPending = false;
    skippedClock.pass (numSamples);
    clock = skippedClock.phaseAt (skippedClock.samplesPassed());
    return true;
}

std::int64_t PatternModulator::rebuildWindow() const noexcept
{
    // This many samples before the clock the output smoothing forgets where
    // it started to within e^-28 (about -243 dB).
    constexpr float kForgettingTimeConstants = 28.0f;
    return static_cast<std::int64_t> (std::ceil (kForgettingTimeConstants / outputStep));
}

std::array<float, 2> PatternModulator::outputsAtClock()
{
    const float phase = static_cast<float> (clock);
    std::array<float, 2> outputs{};
    renderAtWidths (&phase, nullptr, &outputs[0], &outputs[1], 1);
    return outputs;
}

int PatternModulator::rebuildOutputSmoothing (float* output1, float* output2)
{
    if (! skipping)
        return 0;
    skipping = false;

    // A skip shorter than the window starts from the state it left, which
    // is exact.
    const auto passed = skippedClock.samplesPassed();
    const auto window = std::min (passed, rebuildWindow());
    std::array<float, kChunkCapacity> phases;

    int last = 0;
    for (auto sample = passed - window + 1; sample <= passed; sample += last)
    {
        last = static_cast<int> (std::min (passed - sample + 1, static_cast<std::int64_t> (kChunkCapacity)));
        skippedClock.phasesInto (sample, last, phases.data());
        renderAtWidths (phases.data(), nullptr, output1, output2, last);
        smoothOutputs (output1, output2, last);
    }
    return last;
}

void PatternModulator::recoverNonFiniteState() noexcept
{
    for (auto& state : outputStates)
        zeroIfNonFinite (state);
}
