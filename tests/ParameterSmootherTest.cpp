/*
 * Checks a one-pole glide that writes its values into a ramp, comparing it with the plain
 * recurrence, often to the bit. A smoother is built on a SharedRamp that the caller owns and keeps
 * alive, gets its rate from prepare, its value from reset and its goal from setTarget; process
 * then writes the next values, while skip moves on without writing. isGliding reports a glide not
 * yet ended, isSteady a value that no longer changes. Both together mark a stalled glide, whose
 * steps are too small to alter the float.
 */
#include "dsp/ParameterSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// One-pole coefficient for a 5 Hz cutoff: at 44100 Hz, 1 - exp (-31.416 / 44100) is about
// 0.000712. Tests compare it exactly, so regrouping the arithmetic could break them by a rounding
// step.
float coefficientAt (float rate)
{
    return 1.0f - std::exp (-(6.2831855f * 5.0f) / rate);
}

// Looks at the whole ramp, beyond the samples the last call asked for. 0 and -0 count as equal
// here.
bool rampIsEverywhere (const ParameterSmoother& smoother, float value)
{
    for (const float v : smoother.ramp())
        if (v != value)
            return false;
    return true;
}
} // namespace

TEST (ParameterSmootherTest, CoefficientsAtTheUsualRates)
{
    const std::pair<float, float> cases[] = {
        { 44100.0f, 0.000712f }, { 48000.0f, 0.000654f }, { 88200.0f, 0.000356f }, { 96000.0f, 0.000327f }
    };
    for (const auto& [rate, expected] : cases)
    {
        SharedRamp ramp;
        ParameterSmoother smoother (ramp);
        smoother.prepare (rate);
        EXPECT_NEAR (smoother.coefficient(), expected, 0.0000005f) << rate;
        EXPECT_EQ (smoother.coefficient(), coefficientAt (rate)) << rate;
    }
}

TEST (ParameterSmootherTest, ConstructedSmootherIsIdleAtZero)
{
    SharedRamp ramp;
    ParameterSmoother smoother (ramp);
    EXPECT_FALSE (smoother.isGliding());
    EXPECT_EQ (smoother.coefficient(), 0.0f);
    EXPECT_EQ (ParameterSmoother::kCutoffHz, 5.0f);
    EXPECT_TRUE (rampIsEverywhere (smoother, 0.0f));
}

TEST (ParameterSmootherTest, GlideFollowsTheOnePoleRecurrence)
{
    SharedRamp ramp;
    ParameterSmoother smoother (ramp);
    smoother.prepare (44100.0f);
    smoother.setTarget (1.0f);
    smoother.process (4);

    const float c = coefficientAt (44100.0f);
    float expected = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        // Written in this form because the comparison is exact: x + c - c·x is the same in algebra
        // but rounds differently.
        expected = (1.0f - expected) * c + expected;
        EXPECT_EQ (smoother.ramp()[static_cast<size_t> (i)], expected) << i;
    }
    // Two steps from 0 towards 1 give c and then (1 - c)·c + c = c·(2 - c).
    EXPECT_FLOAT_EQ (smoother.ramp()[1], c * (2.0f - c));
    EXPECT_EQ (smoother.current(), smoother.ramp()[3]);
    EXPECT_TRUE (smoother.isGliding());
}

TEST (ParameterSmootherTest, ChangesWithinTheToleranceAreDropped)
{
    // A new target counts if it differs from the old one by more than 0.0001: 0.50005 is dropped
    // after 0.5, while 0.6 is taken. Comparisons with NaN are false, so NaN is dropped as well and
    // can't get into the glide.
    const struct
    {
        float first, second, expectedTarget;
        bool expectedActive;
    } cases[] = {
        { 0.00005f, 0.00005f, 0.0f, false }, // from the initial 0
        { 0.5f, 0.50005f, 0.5f, true },
        { 0.5f, std::nanf (""), 0.5f, true },
        { 0.5f, 0.6f, 0.6f, true },
    };
    for (const auto& c : cases)
    {
        SharedRamp ramp;
        ParameterSmoother smoother (ramp);
        smoother.prepare (44100.0f);
        smoother.setTarget (c.first);
        smoother.setTarget (c.second);
        EXPECT_EQ (smoother.target(), c.expectedTarget);
        EXPECT_EQ (smoother.isGliding(), c.expectedActive);
        if (! c.expectedActive)
        {
            smoother.process (16);
            EXPECT_TRUE (rampIsEverywhere (smoother, 0.0f));
        }
    }
}

TEST (ParameterSmootherTest, SettlesExactlyOnTargetAndThenStopsWriting)
{
    SharedRamp ramp;
    ParameterSmoother smoother (ramp);
    smoother.prepare (44100.0f);
    smoother.reset (0.7f);
    smoother.reset (0.69995f); // within the tolerance: the target stays 0.7, the glide flag on

    // The value starts 0.00005 from its target, within the tolerance, so this one call ends the
    // glide on 0.7 itself.
    smoother.process (300);
    EXPECT_FALSE (smoother.isGliding());
    EXPECT_EQ (smoother.current(), 0.7f);
    // Settling has to fill the ramp past the 300 samples asked for, as a longer call may read it
    // next.
    EXPECT_TRUE (rampIsEverywhere (smoother, 0.7f));

    smoother.rampForTesting()[0] = -1.0f; // an idle smoother must not touch its ramp again
    smoother.process (1024);
    EXPECT_EQ (smoother.ramp()[0], -1.0f);
}

TEST (ParameterSmootherTest, ReachesTheTargetInAboutAThirdOfASecond)
{
    SharedRamp ramp;
    ParameterSmoother smoother (ramp);
    smoother.prepare (48000.0f);
    smoother.setTarget (1.0f);
    int chunks = 0;
    // The limit of 1000 chunks ends the loop if the glide does not.
    while (smoother.isGliding() && chunks < 1000)
    {
        // 480 samples are 10 ms. The distance shrinks as exp (-31.416 t) and reaches 0.0001 at ln
        // (10000) / 31.416 = 0.293 s, within the 30th chunk.
        smoother.process (480);
        ++chunks;
    }
    // Within 0.0001 after about 0.293 s, plus the chunk that notices it.
    EXPECT_GE (chunks, 29);
    EXPECT_LE (chunks, 31);
    EXPECT_EQ (smoother.current(), 1.0f);
}

TEST (ParameterSmootherTest, PrepareJumpsToTheTargetAndKeepsTheGlideFlag)
{
    SharedRamp ramp;
    ParameterSmoother smoother (ramp);
    smoother.prepare (44100.0f);
    smoother.setTarget (0.7f);
    smoother.process (100);
    // 100 samples cover about 7 % of the way, to roughly 0.048, so the jump in the second prepare
    // is a real one.
    ASSERT_LT (smoother.current(), 0.7f);

    smoother.prepare (96000.0f);
    EXPECT_NEAR (smoother.coefficient(), 0.000327f, 0.0000005f);
    EXPECT_EQ (smoother.current(), 0.7f);
    EXPECT_TRUE (rampIsEverywhere (smoother, 0.7f));
    // prepare moves the value but leaves the flag on; the next process call finds the target
    // reached and clears it.
    EXPECT_TRUE (smoother.isGliding());

    smoother.process (10);
    EXPECT_FALSE (smoother.isGliding());
}

TEST (ParameterSmootherTest, DegenerateRatesClampTheCoefficient)
{
    // Rate 0 makes the exponent minus infinity and the coefficient 1, a jump in one step. A
    // negative rate would make it slightly negative and drive the value away from its target, so
    // it is held at 0.
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { -44100.0f, 0.0f } };
    for (const auto& [rate, expected] : cases)
    {
        SharedRamp ramp;
        ParameterSmoother smoother (ramp);
        smoother.prepare (rate);
        EXPECT_EQ (smoother.coefficient(), expected) << rate;
    }
}

// Large targets stall short of the settle tolerance, where a step rounds to
// nothing. The shortcut for a stalled glide must write exactly what the
// recurrence writes, in chunks of any length, and keep the glide flag.
TEST (ParameterSmootherTest, StalledGlideWritesWhatTheRecurrenceWrites)
{
    // Just below 4, floats lie 2.4e-7 apart. At 88200 Hz a step is 0.000356 times the distance, so
    // it rounds away once the distance is under about 0.00033, still outside the tolerance of
    // 0.0001. The glide can then neither move nor settle.
    const struct
    {
        float rate, start, target;
    } cases[] = { { 44100.0f, 0.0f, 199.6f }, { 88200.0f, 0.0f, 4.0f }, { 44100.0f, 100.0f, 2.0f } };
    for (const auto& c : cases)
    {
        SharedRamp ramp;
        ParameterSmoother smoother (ramp);
        smoother.prepare (c.rate);
        smoother.reset (c.start);
        smoother.setTarget (c.target);

        float expected = c.start;
        // One round of five makes 2426 samples, so 200 rounds last over a second even at 88200 Hz,
        // long after the stall. Its start can fall inside a chunk, and chunks of 1 and 1024
        // samples follow it.
        const int chunks[] = { 1024, 300, 1, 1024, 77 };
        for (int round = 0; round < 200; ++round)
        {
            const int n = chunks[round % 5];
            smoother.process (n);
            for (int i = 0; i < n; ++i)
            {
                // Carried on by the test across chunks rather than read back from the smoother, so
                // a small deviation can't hide.
                expected = (c.target - expected) * smoother.coefficient() + expected;
                ASSERT_EQ (smoother.ramp()[static_cast<size_t> (i)], expected) << c.target << " round " << round;
            }
        }
        EXPECT_TRUE (smoother.isGliding()) << c.target;
        EXPECT_TRUE (smoother.isSteady()) << c.target;
        EXPECT_GT (std::abs (smoother.target() - smoother.current()), 0.0001f) << c.target;
    }
}

// A stalled glide skips its work until something moves it: a new target or a
// jump must glide or hold again from there, not keep the stalled ramp.
TEST (ParameterSmootherTest, StalledGlideMovesAgainAfterANewTargetOrAJump)
{
    // The smoother is returned by value but goes on using the caller's ramp, which is why the ramp
    // is passed in and not made here.
    const auto stalledAtFour = [] (SharedRamp& ramp)
    {
        ParameterSmoother smoother (ramp);
        smoother.prepare (88200.0f);
        smoother.setTarget (4.0f);
        for (int round = 0; round < 400 && ! (smoother.isGliding() && smoother.isSteady()); ++round)
            smoother.process (1024);
        return smoother;
    };

    SharedRamp retargetedRamp;
    auto retargeted = stalledAtFour (retargetedRamp);
    // Both flags at once are the stall; without it the rest would test an ordinary glide.
    ASSERT_TRUE (retargeted.isGliding() && retargeted.isSteady());
    const float stalledValue = retargeted.current();
    retargeted.setTarget (1.0f);
    retargeted.process (64);
    EXPECT_FALSE (retargeted.isSteady());
    EXPECT_LT (retargeted.ramp()[63], retargeted.ramp()[0]);
    // The first value already lies below the stalled one, so the new glide sets out from there
    // without repeating it.
    EXPECT_LT (retargeted.ramp()[0], stalledValue);

    // A jump onto the target itself leaves the target as it was.
    SharedRamp jumpedRamp;
    auto jumped = stalledAtFour (jumpedRamp);
    // The target is 4 already, so the jump has to end the stall by itself, with no new target to
    // wake the smoother.
    jumped.reset (4.0f);
    jumped.process (64);
    EXPECT_FALSE (jumped.isGliding());
    EXPECT_TRUE (rampIsEverywhere (jumped, 4.0f));
    jumped.setTarget (3.0f);
    jumped.process (64);
    EXPECT_LT (jumped.ramp()[63], jumped.ramp()[0]);
    EXPECT_LT (jumped.ramp()[0], 4.0f);
}

// Smoothers that share a ramp take turns on it. A steady one must find its own
// value over the whole of its call, to the bit, whatever the other wrote
// before and however much of the ramp it wrote itself last time.
TEST (ParameterSmootherTest, SteadySmootherOnASharedRampReadsItsOwnValue)
{
    // One process call: by the smoother under test if `mine`, else by the other, for `count`
    // samples.
    struct Turn
    {
        bool mine;
        int count;
    };
    // In the last case the other fills 1024 samples with 0.2 and the first then rewrites 64. Its
    // longer call must notice that the samples from 64 on still hold 0.2, although it was the last
    // to write.
    const struct
    {
        const char* after;
        float mine, theirs;
        bool theyGlide;
        std::vector<Turn> turns;
    } cases[] = {
        { "their glide", 0.7f, 0.2f, true, { { false, 64 }, { true, 64 } } },
        { "their value", 0.7f, 0.2f, false, { { false, 1024 }, { true, 1024 } } },
        { "their 0 where it holds -0", -0.0f, 0.0f, false, { { false, 1024 }, { true, 1024 } } },
        { "a shorter call of its own", 0.7f, 0.2f, false, { { false, 1024 }, { true, 64 }, { true, 1024 } } },
    };
    for (const auto& c : cases)
    {
        SharedRamp ramp;
        ParameterSmoother mine (ramp), theirs (ramp);
        for (auto* smoother : { &mine, &theirs })
            smoother->prepare (44100.0f);
        mine.reset (c.mine);
        theirs.reset (c.theirs);
        // After 64 samples this glide has come from 0.2 to about 0.222, so what it leaves in the
        // ramp is far from the 0.7 expected.
        if (c.theyGlide)
            theirs.setTarget (c.theirs + 0.5f);
        for (const auto& turn : c.turns)
            (turn.mine ? mine : theirs).process (turn.count);

        ASSERT_TRUE (mine.isSteady()) << c.after;
        const auto& values = mine.ramp();
        // The bytes are compared because == takes -0 and 0 for equal, which would let the third
        // case pass with the other's value.
        for (int i = 0; i < c.turns.back().count; ++i)
            ASSERT_EQ (std::memcmp (&values[static_cast<size_t> (i)], &c.mine, sizeof (float)), 0)
                << c.after << ", sample " << i;
    }
}

// A chunk that reads no ramp skips: the glide must move on exactly as
// processing moves it, through stalls and settling, and leave the ramp alone.
TEST (ParameterSmootherTest, SkipMovesTheGlideAsProcessDoes)
{
    // The first and last glide settle on their targets, while those to 199.6 and 4 stall short of
    // them, so both ways of ending are covered.
    const struct
    {
        float rate, start, target;
    } cases[] = {
        { 44100.0f, 0.0f, 1.0f }, { 44100.0f, 0.0f, 199.6f }, { 88200.0f, 0.0f, 4.0f }, { 96000.0f, 3.0f, 0.2f }
    };
    for (const auto& c : cases)
    {
        SharedRamp processedRamp, skippedRamp;
        ParameterSmoother processed (processedRamp), skipped (skippedRamp);
        for (auto* smoother : { &processed, &skipped })
        {
            smoother->prepare (c.rate);
            smoother->reset (c.start);
            smoother->setTarget (c.target);
        }
        // Set after prepare and reset, which may write the ramp themselves; from here on the
        // marker has to survive.
        skipped.rampForTesting()[0] = -1.0f;
        const int chunks[] = { 1024, 1, 300, 64 };
        for (int round = 0; round < 400; ++round)
        {
            const int n = chunks[round % 4];
            processed.process (n);
            skipped.skip (n);
            // Checked after every chunk, so that skip must settle or stall in the same chunk as
            // process and not just end on the same value.
            ASSERT_EQ (skipped.current(), processed.current()) << c.target << " round " << round;
            ASSERT_EQ (skipped.isGliding(), processed.isGliding()) << c.target << " round " << round;
            ASSERT_EQ (skipped.isSteady(), processed.isSteady()) << c.target << " round " << round;
        }
        EXPECT_EQ (skipped.ramp()[0], -1.0f) << c.target;
    }
}
