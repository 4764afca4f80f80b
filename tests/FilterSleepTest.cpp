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
            // Where the next block starts, as a host that counts exactly tells.
            for (auto* d : { &sleeper, &awake })
            {
                d->transport.samples = d->transport.samples.value_or (0) + n;
                d->transport.beats = static_cast<double> (*d->transport.samples) / kRate * d->transport.bpm / 60.0;
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    largestDifference =
                        std::max (largestDifference, std::abs (a.getSample (c, i) - b.getSample (c, i)));
            sleptAtAll = sleptAtAll || sleeper.driver.filterAsleep();
            restedDeeply = restedDeeply || sleeper.driver.restingDeeply();
        }
    }

    // The meters, to the bit where every sample ran; after a deep rest the
    // pattern meters were rebuilt, to within rounding.
    void expectTheSameMeters() const
    {
        const float tolerance = restedDeeply ? 1.0e-6f : 0.0f;
        for (int m = 0; m < BlockDriver::kNumMeters; ++m)
            EXPECT_NEAR (sleeper.driver.meterReading (m), awake.driver.meterReading (m), tolerance) << "meter " << m;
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
    bool restedDeeply = false;
};

TEST (FilterSleepTest, SleepsThroughSilenceAndWakesForABurstAsIfItNeverSlept)
{
    struct Case
    {
        double silenceSeconds;
        float resonance;
        bool synced;
        bool spectral;
        // none: either
        std::optional<bool> sleeps;
        std::optional<bool> restsDeeply;
    };
    const Case cases[] = {
        { 0.02, 0.25f, false, true, std::nullopt, false },
        { 0.5, 0.0f, false, true, true, false },
        { 2.0, 0.5f, true, true, true, false },
        { 2.0, 0.5f, false, false, true, false },
        { 3.0, 0.9f, true, true, std::nullopt, std::nullopt },
        // Full resonance sings on its own: never asleep.
        { 2.0, 1.0f, false, true, false, false },
        { 12.0, 1.0f, true, true, false, false },
        // Long enough for the envelope to come to rest.
        { 6.0, 0.25f, false, true, true, true },
        { 12.0, 0.5f, true, true, true, true },
        { 12.0, 0.5f, false, false, true, true },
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
        const bool slept = t.sleptAtAll, restedDeeply = t.restedDeeply;
        t.play (0.3, SleepPair::kBurst);
        EXPECT_FALSE (t.sleeper.driver.filterAsleep());
        EXPECT_FALSE (t.sleeper.driver.restingDeeply());
        if (c.sleeps.has_value())
        {
            EXPECT_EQ (slept, *c.sleeps);
        }
        if (c.restsDeeply.has_value())
        {
            EXPECT_EQ (restedDeeply, *c.restsDeeply);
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
        bool staysAsleep;
        bool restsDeeply;
    };
    const Case cases[] = {
        // Glides the rest skips and the filter takes on waking.
        { id::mainFrequencyIndex, 0.9f, true, true },
        { id::toneColorIndex, 1.0f, true, true },
        { id::toneSlopeIndex, 0.0f, true, true },
        { id::mainResonanceIndex, 0.8f, true, true },
        { id::outputLevelIndex, 1.0f, true, true },
        { id::driftIndex, 1.0f, true, true },
        // The clock's rate glides, and rendering the pattern draws values.
        { id::ptnSpeedIndex, 0.9f, true, false },
        { id::ptnShapeIndex, static_cast<float> (PatternWaveform::randomHold), true, false },
        // Flipped, the resting envelope moves the pattern's rate, and its
        // meter has to follow it up before resting again.
        { id::envFlipIndex, 1.0f, true, false },
        // Full resonance could make a state too faint to hear grow.
        { id::mainResonanceIndex, 1.0f, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "control " << c.control << " to " << c.value);
        SleepPair t;
        t.set (id::mainResonanceIndex, 0.5f);
        t.play (0.3, SleepPair::kBurst);
        t.play (5.0, 0.0f);
        ASSERT_TRUE (t.sleeper.driver.restingDeeply());
        t.set (c.control, c.value);
        t.play (0.1, 0.0f);
        EXPECT_EQ (t.sleeper.driver.filterAsleep(), c.staysAsleep);
        EXPECT_EQ (t.sleeper.driver.restingDeeply(), c.restsDeeply);
        t.play (1.0, 0.0f);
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
