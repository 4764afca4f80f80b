/*
 * Checks a two-output step-pattern modulator from the bottom up: the position within a step, the
 * pattern table and the waveforms first, then whole renders, then the clock and the output
 * smoothing. A phase counts steps, so its whole part picks a step of each pattern and its fraction
 * a point on the waveform. The fixture's configure has to run before render or advance, as it
 * prepares the modulator and hands it the table and settings. Pattern tests pass hand-picked
 * phases to render, while clock tests call advance and look at the phases it writes.
 */
#include "dsp/PatternModulator.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;

// A prepared modulator whose width has settled; output smoothing is left out
// of these checks.
struct ModulatorFixture : testing::Test
{
    // Starts from prepare on each call, so one test can loop over several settings. The width
    // smoother is set last, after prepare and configure, so that the first rendered sample already
    // has the requested width.
    void configure (const PatternSettings& settings)
    {
        modulator.prepare (kRate);
        modulator.configure (settings, table);
        modulator.widthSmootherForTesting().reset (settings.width);
        modulator.widthSmootherForTesting().process (1); // settles: idle at the width
    }

    // Renders the given phases; returns both outputs.
    std::pair<std::vector<float>, std::vector<float>> render (const std::vector<float>& phases)
    {
        // One count serves three arrays, so both outputs are sized from the phases.
        const int n = static_cast<int> (phases.size());
        std::vector<float> out1 (phases.size()), out2 (phases.size());
        modulator.render (phases.data(), out1.data(), out2.data(), n);
        return { out1, out2 };
    }

    StepPatternTable table = makeStepPatternTable();
    // Has to stay above the modulator: members are built in the order of declaration, and the
    // modulator's constructor takes this object.
    SharedRamps ramps;
    PatternModulator modulator{ ramps };
};

// Pattern numbers are indices from zero, so settingsWith (1, 2) selects the patterns "2" and "3".
// Fields not set here keep their defaults, and the tests that read each output on its own count on
// a default width that keeps the outputs apart and a default shift of zero.
PatternSettings settingsWith (int pattern1, int pattern2, int shape = PatternWaveform::sawtooth)
{
    PatternSettings settings;
    settings.pattern1 = pattern1;
    settings.pattern2 = pattern2;
    settings.shape = shape;
    return settings;
}
} // namespace

TEST (PatternModulatorTest, PositionInStepEqualsTheDoubleFmodToTheBit)
{
    // The inner fmod keeps the sign of x, so 1 is added and the sum wrapped again: -0.25 gives
    // 0.75, and 0.25 goes through 1.25 back to 0.25. The addition rounds in float, so 1.0e-9f
    // becomes exactly 1 and then 0. The function under test has to show that same rounding, not a
    // more accurate result.
    const auto reference = [] (float x) { return std::fmod (std::fmod (x, 1.0f) + 1.0f, 1.0f); };
    // Zeros, whole numbers and their close neighbours, where a wrap is easily one step off. Floats
    // above 2^23 have no fraction, so 1.0e8f has to give 0.
    std::vector<float> phases{ 0.0f,        -0.0f,        1.0f,    -1.0f,      0.5f,       -0.5f,
                               0.99999994f, -0.99999994f, 1.0e-9f, -1.0e-9f,   2.9999998f, -2.9999998f,
                               65536.004f,  -65536.004f,  1.0e8f,  99999992.0f };
    juce::Random random (5);
    for (int i = 0; i < 200000; ++i)
    {
        // The exponent is spread evenly from -8 to 8, so tiny fractions come up as often as huge
        // phases. An even spread of the values themselves would hardly ever land below 1.
        const float magnitude = std::pow (10.0f, random.nextFloat() * 16.0f - 8.0f);
        phases.push_back ((random.nextBool() ? 1.0f : -1.0f) * std::min (magnitude, 1.0e8f));
    }
    // Walks the steps around zero at intervals of about 0.0001, some 80000 points on both signs.
    for (float x = -4.0f; x < 4.0f; x = std::nextafter (x, 5.0f) + 0.0001f)
        phases.push_back (x);

    for (const float x : phases)
        ASSERT_EQ (positionInStep (x), reference (x)) << x;
}

TEST (PatternModulatorTest, StepPatternTableHoldsTheThirteenRhythms)
{
    const auto table = makeStepPatternTable();
    // Step counts in table order. A new pattern needs an entry here and in the sounding counts of
    // EveryPatternPlaysItsStepsInOrder.
    const size_t lengths[] = { 2, 2, 3, 4, 4, 5, 5, 7, 8, 16, 21, 48, 48 };
    const float pattern8[] = { 1, 0, 1, 0, 1, 1, 0 };

    // Stops the test on a mismatch, because the loop below indexes the table by the number of
    // lengths.
    ASSERT_EQ (table.size(), std::size (lengths));
    for (size_t p = 0; p < std::size (lengths); ++p)
    {
        EXPECT_EQ (table[p].size(), lengths[p]) << "pattern " << p + 1;
        for (const float step : table[p])
            EXPECT_TRUE (step == 0.0f || step == 1.0f);
    }
    EXPECT_TRUE (std::equal (std::begin (pattern8), std::end (pattern8), table[7].begin()));
}

TEST (PatternWaveformTest, ShapesAtKnownPositions)
{
    const struct
    {
        // Waveforms run from -1 to 1, while the modulator's outputs run from 0 to 1. The sawtooth
        // is 1 - 2x, so 0.25 gives 0.5, and the ramp is its negative. The sine starts at its
        // lowest point, a quarter cycle early, so that it rises from -1 like the triangle.
        int shape;
        float at0, at25, at50, at75;
    } cases[] = {
        { PatternWaveform::sine, -1.0f, 0.0f, 1.0f, 0.0f },
        { PatternWaveform::triangle, -1.0f, 0.0f, 1.0f, 0.0f },
        { PatternWaveform::sawtooth, 1.0f, 0.5f, 0.0f, -0.5f },
        { PatternWaveform::ramp, -1.0f, -0.5f, 0.0f, 0.5f },
        { PatternWaveform::square, 1.0f, 1.0f, -1.0f, -1.0f },
        { PatternWaveform::pulse, 1.0f, -1.0f, -1.0f, -1.0f },
        { 42, 0.0f, 1.0f, 0.0f, -1.0f }, // unknown shapes play the sine, without its offset
    };

    RandomSource random;
    for (const auto& c : cases)
    {
        // A new waveform for each shape, so that nothing held from one case reaches the next.
        PatternWaveform waveform;
        waveform.setShape (c.shape);
        const float positions[] = { 0.0f, 0.25f, 0.5f, 0.75f };
        const float expected[] = { c.at0, c.at25, c.at50, c.at75 };
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (waveform.render (positions[i], random), expected[i], 1.0e-5f)
                << "shape " << c.shape << " at " << positions[i];
    }
}

TEST (PatternWaveformTest, RandomHoldsUntilTheEndOfTheStep)
{
    RandomSource random;
    PatternWaveform waveform;
    waveform.setShape (PatternWaveform::randomHold);
    // Nothing has been drawn yet and 0.3 is not near the end of a step, so the held value is still
    // the initial 0.
    EXPECT_EQ (waveform.render (0.3f, random), 0.0f);

    std::vector<float> draws;
    for (int step = 0; step < 200; ++step)
    {
        // Each pass plays one step: two reads that have to agree, then a position past 0.999 that
        // brings the next draw.
        const float held = waveform.render (0.5f, random);
        EXPECT_EQ (waveform.render (0.999f, random), held); // not yet past 0.999
        draws.push_back (waveform.render (0.9995f, random));
        EXPECT_GE (draws.back(), -1.0f);
        EXPECT_LE (draws.back(), 1.0f);
    }
    EXPECT_NE (draws[0], draws[1]);

    // Separate instances draw separately and reproducibly.
    RandomSource other;
    PatternWaveform second;
    second.setShape (PatternWaveform::randomHold);
    // Equal first draws show that the sequence belongs to the RandomSource passed in. A generator
    // shared by the two would be 200 draws further on by now.
    EXPECT_EQ (second.render (0.9995f, other), draws[0]);
}

TEST_F (ModulatorFixture, DefaultPatternsRampOnEverySecondAndThirdStep)
{
    // Patterns of two and three steps line up again after six, so the six steps below cover each
    // pairing of the two.
    configure (settingsWith (1, 2));
    std::vector<float> phases;
    for (int step = 0; step < 6; ++step)
        for (const float x : { 0.0f, 0.5f })
            phases.push_back (static_cast<float> (step) + x);

    const auto [out1, out2] = render (phases);
    for (size_t i = 0; i < phases.size(); ++i)
    {
        const auto step = static_cast<int> (phases[i]);
        // The waveform's 1 and 0 at these two positions become 1 and 0.5 in the output range.
        // Phase 3.5, for example, is step 3: odd, so output 1 is silent, and divisible by three,
        // so output 2 gives 0.5.
        const float ramp = phases[i] - static_cast<float> (step) < 0.25f ? 1.0f : 0.5f; // falling sawtooth in 0..1
        EXPECT_FLOAT_EQ (out1[i], step % 2 == 0 ? ramp : 0.0f) << phases[i];
        EXPECT_FLOAT_EQ (out2[i], step % 3 == 0 ? ramp : 0.0f) << phases[i];
    }
}

TEST_F (ModulatorFixture, EveryPatternPlaysItsStepsInOrder)
{
    // Number of sounding steps per pattern; the loop over kNumStepPatterns indexes this array, so
    // the two have to agree in size.
    const size_t sounding[] = { 2, 1, 1, 1, 2, 3, 3, 4, 5, 5, 9, 24, 26 };
    for (int p = 0; p < kNumStepPatterns; ++p)
    {
        SCOPED_TRACE (p + 1);
        const auto& steps = table[static_cast<size_t> (p)];
        EXPECT_EQ (static_cast<size_t> (std::count (steps.begin(), steps.end(), 1.0f)), sounding[p]);

        // The square is high at 0.25 into a step, so a sounding step reads exactly 1 and a silent
        // one 0. The outputs can then be compared with the table itself.
        configure (settingsWith (p, p, PatternWaveform::square));
        std::vector<float> phases;
        for (size_t step = 0; step < 2 * steps.size(); ++step) // twice round
            phases.push_back (static_cast<float> (step) + 0.25f);
        const auto [out1, out2] = render (phases);
        for (size_t i = 0; i < phases.size(); ++i)
        {
            EXPECT_EQ (out1[i], steps[i % steps.size()]) << "step " << i;
            EXPECT_EQ (out2[i], steps[i % steps.size()]) << "step " << i;
        }
    }
}

TEST_F (ModulatorFixture, FlipsInvertTheSteps)
{
    const struct
    {
        bool flip;
        float expected;
    } cases[] = { { false, 0.75f }, { true, 0.0f } };

    for (const auto& c : cases)
    {
        // Pattern "1" sounds on both of its steps, so flipped it is silent throughout. The phases
        // 3.75 and 4.75 fall on its odd and its even step, and the ramp reads 0.75 at both.
        auto settings = settingsWith (0, 0, PatternWaveform::ramp);
        settings.flip1 = c.flip;
        settings.flip2 = c.flip;
        configure (settings);
        const auto [out1, out2] = render ({ 3.75f, 4.75f });
        EXPECT_FLOAT_EQ (out1[0], c.expected);
        EXPECT_FLOAT_EQ (out1[1], c.expected);
        EXPECT_FLOAT_EQ (out2[1], c.expected);
    }
}

TEST_F (ModulatorFixture, ShiftMovesOutputTwoAgainstOutputOne)
{
    auto settings = settingsWith (1, 1, PatternWaveform::square);
    settings.shiftItem = 10; // "1/2"
    configure (settings);
    EXPECT_FLOAT_EQ (modulator.shift(), 0.5f);

    // Pattern "2": step 0 sounds, step 1 is silent. Output 2 reaches each
    // sounding step half a step earlier.
    const auto [out1, out2] = render ({ 0.25f, 0.75f, 1.75f });
    // Output 2 is read at the phase plus 0.5. Phase 0.25 becomes 0.75, in the low half of the
    // square; 0.75 becomes 1.25, on the silent step; 1.75 becomes 2.25, which wraps to step 0 in
    // its high half and gives 1.
    const float expected1[] = { 1.0f, 0.0f, 0.0f };
    const float expected2[] = { 0.0f, 0.0f, 1.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (out1[i], expected1[i]) << i;
        EXPECT_FLOAT_EQ (out2[i], expected2[i]) << i;
    }
}

TEST_F (ModulatorFixture, WidthBlendsTheOutputs)
{
    // Output 1 always sounds (pattern "1"), output 2 plays "2"; the ramp makes
    // each output its in-step position.
    const struct
    {
        // Each output counts itself fully and the other by 1 - width, divided by the summed
        // weights of those that sound. At width 0.5 with 0.25 and 0.5 sounding, output 1 is (0.25
        // + 0.5 * 0.5) / 1.5 and output 2 is (0.5 + 0.5 * 0.25) / 1.5. A silent output adds no
        // weight, so at width 0 the sounding one keeps its full level on both sides instead of
        // half.
        float width;
        int shiftItem;
        float phase;
        float expected1, expected2;
    } cases[] = {
        { 1.0f, 8, 0.25f, 0.25f, 0.5f },    // separate
        { 0.0f, 8, 0.25f, 0.375f, 0.375f }, // both sound: the average
        { 0.5f, 8, 0.25f, 0.5f / 1.5f, 0.625f / 1.5f },
        { 0.0f, 5, 1.25f, 0.25f, 0.25f }, // only output 1 sounds: both carry it
        { 1.0f, 5, 1.25f, 0.25f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto settings = settingsWith (0, 1, PatternWaveform::ramp);
        settings.width = c.width;
        settings.shiftItem = c.shiftItem;
        configure (settings);
        const auto [out1, out2] = render ({ c.phase });
        EXPECT_FLOAT_EQ (out1[0], c.expected1) << c.width << " at " << c.phase;
        EXPECT_FLOAT_EQ (out2[0], c.expected2) << c.width << " at " << c.phase;
    }
}

TEST_F (ModulatorFixture, NegativePhasesWrapIntoThePattern)
{
    configure (settingsWith (3, 9, PatternWaveform::ramp));
    std::vector<float> phases;
    // Some ten steps in half-step strides, enough to go round the four-step pattern more than
    // twice. A remainder left negative would index in front of the pattern.
    for (float p = -250.3f; p < -240.0f; p += 0.5f)
        phases.push_back (p);
    const auto [out1, out2] = render (phases);
    for (size_t i = 0; i < phases.size(); ++i)
    {
        EXPECT_TRUE (out1[i] >= 0.0f && out1[i] <= 1.0f) << phases[i];
        EXPECT_TRUE (out2[i] >= 0.0f && out2[i] <= 1.0f) << phases[i];
    }
    // Steps count from floor (phase): -248.3 is step -249 of the four-step
    // "1000", its silent step 3; -247.8 is step -248, the sounding step 0,
    // 0.2 into it.
    const auto [o1, o2] = render ({ -248.3f, -247.8f });
    EXPECT_EQ (o1[0], 0.0f);
    // Floats near 248 are about 0.000015 apart, so the fraction cannot come out as exactly 0.2.
    EXPECT_NEAR (o1[1], 0.2f, 1.0e-4f);
}

TEST_F (ModulatorFixture, NegativePhasesPlayTheStepsBeforeZeroInOrder)
{
    // Outputs 1 and 2 on "1100" and "1010110" with the RAMP shape, which
    // gives the in-step position on a sounding step and 0 on a silent one.
    const std::string steps1 = "1100", steps2 = "1010110";
    // The remainder of a negative step is negative in C++, hence the added length and the second
    // remainder: step -3 of "1100" gives -3, then 1, which sounds. In the seven-step pattern it
    // gives index 4, which sounds too.
    const auto stepValue = [] (const std::string& steps, int step, bool flip)
    {
        const int length = static_cast<int> (steps.size());
        const float value = steps[static_cast<size_t> ((step % length + length) % length)] == '1' ? 1.0f : 0.0f;
        return flip ? 1.0f - value : value;
    };
    const struct
    {
        // The phase -1.0e-9f is listed as step 0 at position 0: adding 1 to it rounds to 1 in
        // float, so the position wraps to the start of the following step.
        float phase;
        int step;
        float position;
    } cases[] = {
        { -2.75f, -3, 0.25f }, { -2.25f, -3, 0.75f }, { -1.75f, -2, 0.25f }, { -1.25f, -2, 0.75f }, { -1.0f, -1, 0.0f },
        { -0.75f, -1, 0.25f }, { -0.25f, -1, 0.75f }, { -1.0e-9f, 0, 0.0f }, { 0.0f, 0, 0.0f },     { 0.25f, 0, 0.25f },
        { 0.75f, 0, 0.75f },   { 1.25f, 1, 0.25f },   { 1.75f, 1, 0.75f },
    };

    for (const bool flip : { false, true })
    {
        auto settings = settingsWith (4, 7, PatternWaveform::ramp);
        settings.flip1 = settings.flip2 = flip;
        configure (settings);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "phase " << c.phase << (flip ? " flipped" : ""));
            const auto [out1, out2] = render ({ c.phase });
            // At phase -2.75 both patterns sound, so both outputs give 0.25, and 0 when flipped.
            EXPECT_NEAR (out1[0], c.position * stepValue (steps1, c.step, flip), 1.0e-6f);
            EXPECT_NEAR (out2[0], c.position * stepValue (steps2, c.step, flip), 1.0e-6f);
        }
    }

    // A negative shift takes output 2 below zero at the start of the clock.
    auto settings = settingsWith (4, 7, PatternWaveform::ramp);
    settings.shiftItem = 0; // "-1/2"
    configure (settings);
    const auto [out1, out2] = render ({ 0.25f });
    // Output 2 is read at 0.25 - 0.5 = -0.25, which is step -1 at position 0.75. That wraps to the
    // last step of "1010110", a silent one, so 0 is expected. Rounding toward zero would pick step
    // 0 and give 0.75.
    EXPECT_NEAR (out2[0], 0.75f * stepValue (steps2, -1, false), 1.0e-6f);
}

TEST_F (ModulatorFixture, ClockStaysExactForDays)
{
    // Free running for weeks, or synced far into a long timeline: the step
    // and the in-step position are what the whole count implies.
    const auto lengths = [this]
    {
        std::vector<int> all;
        for (const auto& pattern : table)
            all.push_back (static_cast<int> (pattern.size()));
        return all;
    }();
    // At 1073741824 neighbouring floats are 128 apart, so the count has to be kept in double and
    // shortened before it becomes a float phase. Dropping multiples of 1680, the smallest count
    // that the table's lengths all divide, keeps the step of each pattern: 1048576 leaves 256, and
    // both are 1 modulo 5.
    constexpr double kSteps[] = { 1048576.0, 1073741824.0, 123456789.0 };
    for (const double whole : kSteps)
    {
        SCOPED_TRACE (whole);
        configure (settingsWith (1, 2));
        modulator.setPhaseForTesting (whole + 0.3);
        // A rate of zero makes advance hand out the phase as it stands.
        std::vector<float> rates (1, 0.0f), phases (1);
        modulator.advance (rates.data(), phases.data(), 1);

        auto sync = settingsWith (1, 2);
        sync.sync = true;
        sync.syncSpeedItem = 7; // one step per beat
        PatternModulator synced (ramps);
        synced.prepare (kRate);
        synced.configure (sync, table);
        // With no tempo the clock adds nothing, so the phase written is the host position itself.
        synced.setTransport (0.0f, true, whole + 0.3);
        std::vector<float> syncedPhases (1);
        synced.advance (rates.data(), syncedPhases.data(), 1);

        for (const float phase : { phases[0], syncedPhases[0] })
        {
            const auto [step, position] = stepPositionOf (phase);
            EXPECT_NEAR (position, 0.3f, 1.0e-4f);
            for (const int length : lengths)
                EXPECT_EQ (((step % length) + length) % length, static_cast<int> (std::fmod (whole, length)))
                    << "length " << length;
        }
    }
}

TEST_F (ModulatorFixture, FreeClockAdvancesByRateOverSampleRate)
{
    configure (settingsWith (1, 2));
    modulator.setPhaseForTesting (0.0);
    std::vector<float> rates (512, 6.581f), phases (512);
    modulator.advance (rates.data(), phases.data(), 512);
    // The increment is added before the phase is written, so the first sample is already one
    // increment past the start.
    EXPECT_FLOAT_EQ (phases[0], 6.581f / kRate);
    EXPECT_NEAR (phases[511], 512.0 * 6.581 / kRate, 1.0e-6);

    // The phase runs on from call to call.
    modulator.advance (rates.data(), phases.data(), 512);
    EXPECT_NEAR (phases[511], 1024.0 * 6.581 / kRate, 1.0e-6);

    // Whole pattern cycles drop out of the count.
    modulator.setPhaseForTesting (kPatternCycleSteps + 0.25);
    modulator.advance (rates.data(), phases.data(), 1);
    // The tolerance is finer than the spacing of floats near 0.25, so the phase has to be kept in
    // double.
    EXPECT_NEAR (modulator.phase(), 0.25 + 6.581 / kRate, 1.0e-9);
}

// The driver hands advance one array for the rates and the phases: each
// rate must be read before its sample's phase takes its place.
TEST_F (ModulatorFixture, FreeClockAdvancesInPlaceAsIntoAnArrayOfItsOwn)
{
    configure (settingsWith (1, 2));
    std::vector<float> rates (700);
    for (size_t i = 0; i < rates.size(); ++i)
        rates[i] = 2.0f + 30.0f * static_cast<float> (i % 97) / 97.0f;
    const int n = static_cast<int> (rates.size());

    modulator.setPhaseForTesting (3.75);
    std::vector<float> expected (rates.size());
    modulator.advance (rates.data(), expected.data(), n);

    // Both runs start at the same phase, which leaves the shared array as the only difference. The
    // results then have to match exactly.
    modulator.setPhaseForTesting (3.75);
    auto inPlace = rates;
    modulator.advance (inPlace.data(), inPlace.data(), n);
    EXPECT_EQ (inPlace, expected);
}

TEST_F (ModulatorFixture, SyncRestartsAtTheHostPositionOnceAPlayingCall)
{
    auto settings = settingsWith (1, 2);
    settings.sync = true;
    settings.syncSpeedItem = 7; // "1/4": one step per beat
    configure (settings);
    // Without this the first samples could still be gliding toward the tempo's rate, and the exact
    // distances below would not hold.
    modulator.rateSmootherForTesting().reset (2.0f); // already at 120 bpm's two steps per second
    modulator.rateSmootherForTesting().process (1);

    modulator.setTransport (120.0f, true, 10.25);
    // In sync the tempo sets the speed; if these zero rates were used, the phases would not move.
    std::vector<float> unused (2048, 0.0f), phases (2048);
    modulator.advance (unused.data(), phases.data(), 1024);
    EXPECT_FLOAT_EQ (phases[0], 10.25f + 2.0f / kRate);
    EXPECT_NEAR (phases[1023] - phases[0], 1023.0f * 2.0f / kRate, 1.0e-5f);

    // The second chunk of the same call continues.
    const float lastOfFirst = phases[1023];
    // No setTransport comes in between, so the restart is already used up. A second restart would
    // put the phase back near 10.25.
    modulator.advance (unused.data(), phases.data(), 1024);
    EXPECT_NEAR (phases[0], lastOfFirst + 2.0f / kRate, 1.0e-5f);
}

TEST_F (ModulatorFixture, SyncWithoutTempoStandsStill)
{
    auto settings = settingsWith (1, 2);
    settings.sync = true;
    configure (settings);
    modulator.setPhaseForTesting (3.5);

    for (const bool playing : { false, true })
    {
        modulator.setTransport (0.0f, playing, 3.5);
        // Rates of 10 show up a fall back to the free clock, which would move the phase by 256 *
        // 10 / 44100, about 0.06.
        std::vector<float> unused (256, 10.0f), phases (256);
        modulator.advance (unused.data(), phases.data(), 256);
        EXPECT_FLOAT_EQ (phases[255], 3.5f) << playing;
    }
}

TEST_F (ModulatorFixture, OutputSmoothingIsA200HzOnePole)
{
    configure (settingsWith (1, 2));
    std::vector<float> out1 (64, 1.0f), out2 (64, 0.0f);
    modulator.smoothOutputs (out1.data(), out2.data(), 64);
    const float c = modulator.outputSmoothingCoefficient();
    // From a state of 0, each sample moves the state toward the input by the fraction c. With c =
    // 0.1, for example, an input of 1 gives 0.1 and then 0.19.
    EXPECT_FLOAT_EQ (out1[0], c);
    EXPECT_FLOAT_EQ (out1[1], c + (1.0f - c) * c);
    EXPECT_EQ (out2[63], 0.0f);
    // The state has to equal the last sample written, so that the next block continues without a
    // jump.
    EXPECT_EQ (modulator.outputSmoothingState()[0], out1[63]);
}
