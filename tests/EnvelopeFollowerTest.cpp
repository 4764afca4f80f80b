#include "dsp/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;
constexpr float kFullScale = 1.002374f; // 2 x the detector ceiling
// Each follower reads its ramps within the call that writes them, so the
// followers of these tests share one set.
SharedRamps ramps;

// A prepared follower whose post gain and rates have finished gliding.
EnvelopeFollower settledFollower (float speed)
{
    EnvelopeFollower follower (ramps);
    follower.prepare (kRate);
    follower.setSpeed (speed);
    std::vector<float> silence (1024, 0.0f);
    for (int i = 0; i < 40; ++i)
        follower.process (silence.data(), 1024, false);
    follower.reset();
    return follower;
}

float run (EnvelopeFollower& follower, float input, int numSamples, bool flip = false)
{
    std::vector<float> block (1024);
    float last = 0.0f;
    for (int done = 0; done < numSamples; done += 1024)
    {
        const int n = std::min (1024, numSamples - done);
        // Refilled on every pass because process overwrites the block with the envelope.
        std::fill (block.begin(), block.end(), input);
        follower.process (block.data(), n, flip);
        last = block[static_cast<size_t> (n - 1)];
    }
    return last;
}
} // namespace

TEST (EnvelopeFollowerTest, SpeedSetsAttackAndReleaseRates)
{
    const struct
    {
        float speed, attack, release;
    } cases[] = { { 0.5f, 2.68f, 5.36f }, { 0.0f, 1.0f, 2.0f }, { 1.0f, 99.9f, 199.6f } };

    for (const auto& c : cases)
    {
        EnvelopeFollower follower (ramps);
        follower.setSpeed (c.speed);
        EXPECT_NEAR (follower.attackRate().target(), c.attack, c.attack * 0.001f) << c.speed;
        EXPECT_NEAR (follower.releaseRate().target(), c.release, c.release * 0.001f) << c.speed;
    }
}

TEST (EnvelopeFollowerTest, DetectorClipsAndRisesAtTheAttackRate)
{
    auto follower = settledFollower (0.5f);
    const float attack = follower.attackRate().target();

    // 0.05 is far above 0.0313, so the detector saturates at the ceiling.
    const int n = 4410;
    const float level = run (follower, 0.05f, n);
    // Each sample shrinks the gap to the ceiling by the factor 1 - attack / kRate. With 2.68 and
    // 4410 samples that leaves about 76% of the gap, so the level is near 0.236.
    const float expected = kFullScale * (1.0f - std::pow (1.0f - attack / kRate, static_cast<float> (n)));
    EXPECT_NEAR (level, expected, 1.0e-3f);

    // The single-precision glide stalls once a step rounds away, about 0.001 short.
    run (follower, 0.05f, 44100 * 4);
    EXPECT_NEAR (follower.state(), kFullScale, 2.0e-3f);
}

TEST (EnvelopeFollowerTest, FallsAtTheReleaseRateInSilence)
{
    auto follower = settledFollower (0.5f);
    follower.setStateForTesting (1.0f);
    const float release = follower.releaseRate().target();

    // About one time constant (0.19 s) at ENV Speed 0.5.
    const int n = 8228;
    const float level = run (follower, 0.0f, n);
    EXPECT_NEAR (level, std::pow (1.0f - release / kRate, static_cast<float> (n)), 1.0e-3f);
    EXPECT_NEAR (level, std::exp (-1.0f), 0.01f);
}

TEST (EnvelopeFollowerTest, QuietSineStaysBelowItsDetectorScale)
{
    auto follower = settledFollower (0.5f);
    std::vector<float> block (1024);
    float highest = 0.0f;
    for (int chunk = 0; chunk < 200; ++chunk)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.01f * std::sin (6.2831855f * 440.0f *
                                         static_cast<float> (chunk * 1024 + static_cast<int> (i)) / kRate);
        follower.process (block.data(), 1024, false);
        for (const float v : block)
            highest = std::max (highest, v);
    }
    // Saturation starts near 0.0313, so a 0.01 peak reaches at most about 0.01 / 0.0313 = 0.32 of
    // the scale.
    EXPECT_LT (highest, 0.32f);
    EXPECT_GT (highest, 0.05f);
}

TEST (EnvelopeFollowerTest, FlipTurnsSilenceIntoFullScale)
{
    auto follower = settledFollower (0.5f);
    EXPECT_FLOAT_EQ (run (follower, 0.0f, 1024, true), 1.0f);

    follower.setStateForTesting (0.5f);
    std::vector<float> block (16, 0.0f);
    follower.process (block.data(), 16, true);
    // The output is one minus the envelope, and one release step moves 0.5 by only about 0.00006.
    EXPECT_NEAR (block[0], 0.5f, 1.0e-3f);
    EXPECT_GT (block[15], block[0]); // the falling envelope rises when flipped
}

TEST (EnvelopeFollowerTest, FastestSpeedSettlesWithinMilliseconds)
{
    auto follower = settledFollower (1.0f);
    // Attack time constant about 10 ms: five of them reach the top.
    EXPECT_NEAR (run (follower, 0.5f, 2205), kFullScale, 0.01f);
    // Release about 5 ms: 50 ms later it is gone.
    EXPECT_LT (run (follower, 0.0f, 2205), 0.001f);
}
