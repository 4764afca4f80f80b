#include "dsp/SkippedClock.h"
#include "dsp/PatternModulator.h"

#include <gtest/gtest.h>

#include <array>

TEST (SkippedClockTest, EverySampleMovesOnFromTheStartOfItsRun)
{
    SkippedClock clock;
    clock.begin (10.0, 0.25);
    clock.pass (4);
    ASSERT_TRUE (clock.restartAt (100.0, 1000));
    clock.pass (3);

    struct Case
    {
        std::int64_t sample;
        double phase;
    };
    const Case cases[] = { { 1, 10.25 }, { 4, 11.0 }, { 5, 100.25 }, { 7, 100.75 } };
    for (const auto& c : cases)
        EXPECT_EQ (clock.phaseAt (c.sample), c.phase) << "sample " << c.sample;

    std::array<float, 4> phases{};
    clock.phasesInto (3, 4, phases.data());
    EXPECT_EQ (phases, (std::array{ 10.75f, 11.0f, 100.25f, 100.5f }));
}

TEST (SkippedClockTest, DropsWholePatternCyclesAsTheClockDoes)
{
    SkippedClock clock;
    clock.begin (kPatternCycleSteps - 0.5, 0.25);
    clock.pass (3);
    EXPECT_EQ (clock.phaseAt (1), kPatternCycleSteps - 0.25);
    EXPECT_EQ (clock.phaseAt (2), 0.0);
    EXPECT_EQ (clock.phaseAt (3), 0.25);
}

TEST (SkippedClockTest, KeepsTheRunsTheWindowReachesAndRefusesMore)
{
    struct Case
    {
        std::int64_t window;
        bool refuses;
        // Two samples into the restart at 630, or one into the one at 640.
        double lastPhase;
    };
    // One sample a run: a wide window needs every run, a narrow one the last.
    const Case cases[] = { { 1000, true, 632.0 }, { 1, false, 641.0 } };
    for (const auto& c : cases)
    {
        SkippedClock clock;
        clock.begin (0.0, 1.0);
        bool refused = false;
        for (int k = 1; k <= SkippedClock::kMaxRuns; ++k)
        {
            clock.pass (1);
            refused = ! clock.restartAt (10.0 * k, c.window);
        }
        EXPECT_EQ (refused, c.refuses) << "window " << c.window;
        clock.pass (1);
        // The latest run stands whatever came before it.
        EXPECT_EQ (clock.phaseAt (clock.samplesPassed()), c.lastPhase);
    }
}
