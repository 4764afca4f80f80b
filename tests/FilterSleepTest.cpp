#include "TestDriver.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

namespace
{
namespace id = ParameterIds;

// Two drivers on the same input and controls, one that may let its filter
// sleep on silence and one that never does: whatever the sleeper skips must
// leave it within -120 dB of the other.
struct SleepPair
{
    SleepPair() { awake.driver.setSleepAllowed (false); }

    void set (id::Index index, float plain)
    {
        sleeper.set (index, plain);
        awake.set (index, plain);
    }

    void playSynced (double bpm)
    {
        set (id::ptnSyncIndex, 1.0f);
        for (auto* d : { &sleeper, &awake })
        {
            d->transport.hasPlayHead = d->transport.hasPosition = d->transport.playing = true;
            d->transport.bpm = bpm;
        }
    }

    // Plays seconds of noise at level (silence at 0) through both drivers,
    // in blocks of kBlock, and keeps track of the largest difference.
    void play (double seconds, float level)
    {
        const int frames = static_cast<int> (seconds * kRate);
        juce::AudioBuffer<float> input (2, frames);
        std::uniform_real_distribution<float> noise (-level, level);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                input.setSample (c, i, noise (random));
        for (int start = 0; start < frames; start += kBlock)
        {
            const int n = std::min (kBlock, frames - start);
            juce::AudioBuffer<float> a (2, n), b (2, n);
            for (int c = 0; c < 2; ++c)
            {
                a.copyFrom (c, 0, input, c, start, n);
                b.copyFrom (c, 0, input, c, start, n);
            }
            sleeper.process (a);
            awake.process (b);
            for (auto* d : { &sleeper, &awake })
            {
                d->transport.beats = d->transport.beats.value_or (0.0) + n / kRate * d->transport.bpm / 60.0;
                d->transport.samples = d->transport.samples.value_or (0) + n;
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    largestDifference =
                        std::max (largestDifference, std::abs (a.getSample (c, i) - b.getSample (c, i)));
            sleptAtAll = sleptAtAll || sleeper.driver.filterAsleep();
        }
    }

    void expectTheSameMeters() const
    {
        for (int m = 0; m < BlockDriver::kNumMeters; ++m)
            EXPECT_EQ (sleeper.driver.meterReading (m), awake.driver.meterReading (m)) << "meter " << m;
    }

    static constexpr float kRate = 48000.0f;
    // Not a divisor of the rate, so that input returns inside a block.
    static constexpr int kBlock = 250;
    // -120 dBFS.
    static constexpr float kMostDifference = 1.0e-6f;
    static constexpr float kBurst = 0.5f;

    TestDriver sleeper{ kRate };
    TestDriver awake{ kRate };
    std::mt19937 random{ 7 };
    float largestDifference = 0.0f;
    bool sleptAtAll = false;
};

TEST (FilterSleepTest, SleepsThroughSilenceAndWakesForABurstAsIfItNeverSlept)
{
    struct Case
    {
        double silenceSeconds;
        float resonance;
        bool synced;
        bool spectral;
        std::optional<bool> sleeps; // none: either
    };
    const Case cases[] = {
        { 0.02, 0.25f, false, true, std::nullopt },
        { 0.5, 0.0f, false, true, true },
        { 2.0, 0.25f, false, true, true },
        { 2.0, 0.5f, true, true, true },
        { 2.0, 0.5f, false, false, true },
        { 3.0, 0.9f, true, true, std::nullopt },
        // Full resonance sings on its own: never asleep.
        { 2.0, 1.0f, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.silenceSeconds << " s of silence, resonance " << c.resonance
                                           << (c.synced ? ", synced" : "") << (c.spectral ? "" : ", gating"));
        SleepPair t;
        t.set (id::mainResonanceIndex, c.resonance);
        t.set (id::modPtnIndex, 1.0f);
        t.set (id::harmonicIndex, c.spectral ? 1.0f : 0.0f);
        if (c.synced)
            t.playSynced (128.0);
        t.play (0.3, SleepPair::kBurst);
        t.play (c.silenceSeconds, 0.0f);
        const bool slept = t.sleptAtAll;
        t.play (0.3, SleepPair::kBurst);
        EXPECT_FALSE (t.sleeper.driver.filterAsleep());
        if (c.sleeps.has_value())
        {
            EXPECT_EQ (slept, *c.sleeps);
        }
        EXPECT_LE (t.largestDifference, SleepPair::kMostDifference);
        t.expectTheSameMeters();
    }
}

TEST (FilterSleepTest, ControlsMovedDuringSleepSoundAsIfItNeverSlept)
{
    struct Case
    {
        id::Index control;
        float value;
        bool wakes;
    };
    const Case cases[] = {
        { id::mainFrequencyIndex, 0.9f, false },
        { id::toneColorIndex, 1.0f, false },
        { id::toneSlopeIndex, 0.0f, false },
        { id::mainResonanceIndex, 0.8f, false },
        { id::outputLevelIndex, 1.0f, false },
        // Full resonance could make a state too faint to hear grow.
        { id::mainResonanceIndex, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "control " << c.control << " to " << c.value);
        SleepPair t;
        t.set (id::mainResonanceIndex, 0.5f);
        t.play (0.3, SleepPair::kBurst);
        t.play (1.5, 0.0f);
        ASSERT_TRUE (t.sleeper.driver.filterAsleep());
        t.set (c.control, c.value);
        t.play (0.1, 0.0f);
        EXPECT_EQ (t.sleeper.driver.filterAsleep(), ! c.wakes);
        t.play (0.3, SleepPair::kBurst);
        EXPECT_LE (t.largestDifference, SleepPair::kMostDifference);
        t.expectTheSameMeters();
    }
}

TEST (FilterSleepTest, InputFarBelowAnyNoiseFloorCountsAsSilence)
{
    struct Case
    {
        float level;
        bool sleeps;
    };
    // -180 dBFS sleeps; -140 dBFS, quiet as it is, keeps the filter running.
    const Case cases[] = { { 1.0e-9f, true }, { 1.0e-7f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "noise at " << c.level);
        SleepPair t;
        t.play (0.3, SleepPair::kBurst);
        t.play (2.0, c.level);
        EXPECT_EQ (t.sleeper.driver.filterAsleep(), c.sleeps);
        t.play (0.3, SleepPair::kBurst);
        EXPECT_LE (t.largestDifference, SleepPair::kMostDifference);
        t.expectTheSameMeters();
    }
}
} // namespace
