/*
 * Checks the block driver from construction to broken input, partly alone through TestDriver and
 * partly inside the whole TalvorineAudioProcessor. A test builds a fresh rig, sets parameters and
 * transport, sends blocks through in place and then reads the stages' state or compares samples.
 * Parameters reach the smoothers' targets only when a block is processed, so a block has to run
 * between a change and its check. Tests that promise the same sound run two renders and compare
 * them with exact equality. stagesForTesting gives write access to the stages, which lets tests
 * plant a state before the next call.
 */
#include "TestDriver.h"
#include "dsp/OnePole.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace
{
using Smoothed = BlockDriver::Smoothed;
namespace id = ParameterIds;
} // namespace

// A chunk holds as many host samples as fit once multiplied by the factor. The table shows a limit
// of 1024 internal samples: at factor 3 that is 341 host samples (1023 internal), so 700 splits
// into 341, 341 and 18. Zero samples must not call the function at all.
TEST (BlockDriverTest, ChunksNeverExceedTheCapacity)
{
    const struct
    {
        int numSamples, factor;
        std::vector<int> expected;
    } cases[] = {
        { 2048, 1, { 1024, 1024 } }, { 100, 1, { 100 } },          { 512, 2, { 512 } }, { 600, 2, { 512, 88 } },
        { 341, 3, { 341 } },         { 700, 3, { 341, 341, 18 } }, { 0, 1, {} },        { 1, 6, { 1 } },
    };

    for (const auto& c : cases)
    {
        std::vector<int> sizes;
        int next = 0;
        forEachChunk (c.numSamples, c.factor,
                      [&] (int start, int hostSamples)
                      {
                          // Each chunk has to start where the last one ended, so chunks leave no
                          // gap and do not overlap.
                          EXPECT_EQ (start, next);
                          EXPECT_LE (hostSamples * c.factor, kChunkCapacity);
                          next += hostSamples;
                          sizes.push_back (hostSamples);
                      });
        EXPECT_EQ (sizes, c.expected) << c.numSamples << " at factor " << c.factor;
    }
}

TEST (BlockDriverTest, ConstructedStateDoesNotMoveBeforePreparation)
{
    // Checks the values before prepare. A one-pole with coefficient 0 stays where it is, so an
    // unprepared driver cannot drift. The envelope's gain and ceiling are still a neutral 1 here;
    // preparation sets them to 16 and 0.5011872.
    const BlockDriver driver;
    EXPECT_EQ (driver.hostRate(), 44100.0f);
    EXPECT_EQ (driver.internalRate(), 44100.0f);
    EXPECT_EQ (driver.tempo(), 0.0f);
    EXPECT_EQ (driver.envelope().inputGain(), 1.0f);
    EXPECT_EQ (driver.envelope().ceiling(), 1.0f);
    EXPECT_EQ (driver.pattern().output1Pattern().size(), 2u);
    EXPECT_EQ (driver.dcBlocker().coefficient(), 0.0f);
    for (size_t channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (driver.filter().state (channel).ladderFactor, 1u);
        EXPECT_TRUE (driver.filter().state (channel).interpolator.sections.empty());
    }
    for (int m = 0; m < BlockDriver::kNumMeters; ++m)
    {
        EXPECT_EQ (driver.levelFollower (m).coefficient(), 0.0f);
        EXPECT_EQ (driver.meterReading (m), 0.0f);
    }
}

TEST (BlockDriverTest, PreparationComputesEveryCoefficient)
{
    // These coefficients are written out as numbers, so a change of cutoff or formula shows up.
    // They shrink almost as the rate grows (0.002845 at 44100, 0.001308 at 96000), which keeps the
    // smoothing time the same in seconds.
    const struct
    {
        float rate;
        float level, dc, patternOutput;
    } cases[] = { { 44100, 0.002845f, 0.001139f, 0.028093f }, { 96000, 0.001308f, 0.000523f, 0.013005f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        BlockDriver driver;
        driver.prepare (c.rate);
        const float internalRate = driver.internalRate();

        for (int m = 0; m < BlockDriver::kNumMeters; ++m)
            EXPECT_NEAR (driver.levelFollower (m).coefficient(), c.level, 0.0000005f);
        EXPECT_NEAR (driver.dcBlocker().coefficient(), c.dc, 0.0000005f);
        EXPECT_NEAR (driver.pattern().outputSmoothingCoefficient(), c.patternOutput, 0.0000005f);
        EXPECT_EQ (driver.pattern().inverseRate(), 1.0f / internalRate);
        // Computed with the same function as the driver's and compared exactly: what is tested is
        // that the smoothers use the internal rate, not the host rate.
        const float smootherCoefficient = onePoleCoefficient (ParameterSmoother::kCutoffHz, internalRate);
        EXPECT_EQ (driver.smoother (Smoothed::ptnSpeed).coefficient(), smootherCoefficient);
        EXPECT_EQ (driver.smoother (Smoothed::driftScale).coefficient(), smootherCoefficient);

        const auto& envelope = driver.envelope();
        EXPECT_EQ (envelope.inputGain(), 16.0f);
        EXPECT_EQ (envelope.ceiling(), 0.5011872f);
        EXPECT_EQ (envelope.inverseRate(), 1.0f / internalRate);
        // Preparing sets only the target of the post gain. It is still gliding afterwards, so the
        // gain of 2 is reached during the first blocks and not at once.
        EXPECT_EQ (envelope.postGain().target(), 2.0f);
        EXPECT_TRUE (envelope.postGain().isGliding());

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto& state = driver.filter().state (channel);
            // The feedback glides inside the ladder, so its coefficient belongs to the ladder rate
            // and not to the internal rate used by the smoothers above.
            EXPECT_EQ (state.feedback.coefficient(),
                       onePoleCoefficient (ParameterSmoother::kCutoffHz, state.ladderRate));
        }
    }
}

// Preparing again (a host's new rate or block size) keeps what runs on: the
// pattern clock and its smoothing, the DC blocker, the meters and the host's
// tempo; the envelope and the filter start again from silence.
TEST (BlockDriverTest, RepreparingKeepsRunningStateButResetsTheEnvelope)
{
    TestDriver rig (44100.0f);
    // One block from a host at 128 bpm gives the driver its tempo and the
    // meters their readings.
    rig.transport.hasPlayHead = true;
    rig.transport.hasPosition = true;
    rig.transport.bpm = 128.0;
    auto block = sineBuffer (2, 512, 44100.0);
    rig.process (block);
    auto& driver = rig.driver;
    // Kept from before prepare, to show below that the meter still reports its last value. The
    // assertion rules out a reading of 0, which a cleared meter would match.
    const float envelopeReading = driver.meterReading (2);
    ASSERT_GT (envelopeReading, 0.0f);

    // None of the planted values is one that a reset would leave behind. Values that come back
    // unchanged below were therefore kept, and the zeros in the envelope and the filter were
    // really written by prepare.
    const auto stages = driver.stagesForTesting();
    stages.pattern.setPhaseForTesting (12.5);
    stages.pattern.setOutputSmoothingStateForTesting ({ 0.25f, 0.5f });
    stages.dcBlocker.setStateForTesting (0, 0.1f);
    stages.dcBlocker.setStateForTesting (1, -0.1f);
    stages.levelFollowers[3].setState (0.3f);
    stages.envelope.setStateForTesting (0.9f);
    stages.filter.stateForTesting (0).stages = { 0.1f, 0.2f, 0.3f, 0.4f };

    // No block is processed after this call, so the checks see the work of prepare alone.
    driver.prepare (48000.0f);

    EXPECT_EQ (driver.pattern().phase(), 12.5);
    EXPECT_EQ (driver.pattern().outputSmoothingState()[1], 0.5f);
    EXPECT_EQ (driver.dcBlocker().state (0), 0.1f);
    EXPECT_EQ (driver.levelFollower (3).state(), 0.3f);
    EXPECT_EQ (driver.tempo(), 128.0f);
    EXPECT_EQ (driver.meterReading (2), envelopeReading);
    EXPECT_EQ (driver.envelope().state(), 0.0f);
    EXPECT_EQ (driver.filter().state (0).stages[3], 0.0f);
}

TEST (BlockDriverTest, LevelControlsSetGainTargets)
{
    // A level of 0.68 is unity gain and 0 is silence. The other two lie above unity: 0.7 gives
    // 1.122, about +1 dB, and 1.0 gives 6.31, about +16 dB.
    const struct
    {
        float level, gain;
    } cases[] = { { 0.68f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 6.31f }, { 0.7f, 1.122f } };

    for (const auto& c : cases)
    {
        TestDriver rig (44100.0f);
        rig.set (id::inputLevelIndex, c.level);
        rig.set (id::outputLevelIndex, c.level);
        auto buffer = sineBuffer (2, 64, 44100.0);
        rig.process (buffer);
        // Reads the target and not the current gain, which is still gliding after a single block
        // of 64 samples.
        EXPECT_NEAR (rig.driver.smoother (Smoothed::inputGain).target(), c.gain, 1.0e-6f) << c.level;
        EXPECT_NEAR (rig.driver.smoother (Smoothed::outputGain).target(), c.gain, 1.0e-6f) << c.level;
    }
}

// The controls reach the stages again only when a parameter moves, and
// always on the first block after preparing.
TEST (BlockDriverTest, ControlsFollowChangesAndPreparation)
{
    TestDriver rig (44100.0f);
    const auto process = [&]
    {
        auto buffer = sineBuffer (2, 64, 44100.0);
        rig.process (buffer);
    };
    // Reads the second channel's ladder, so a control that reached only the first channel would be
    // noticed. The target is four times the resonance: 0.5 gives 2 and 0.75 gives 3.
    const auto feedbackTarget = [&] { return rig.driver.filter().state (1).feedback.target(); };

    rig.set (id::mainResonanceIndex, 0.5f);
    process();
    EXPECT_EQ (feedbackTarget(), 2.0f);

    rig.set (id::mainResonanceIndex, 0.75f);
    process();
    EXPECT_EQ (feedbackTarget(), 3.0f);

    // No parameter moves in this loop. The targets can only be right if prepare makes the next
    // block hand over the controls again, including the output level left at its default, which is
    // unity.
    for (const float rate : { 96000.0f, 22050.0f })
    {
        rig.driver.prepare (rate);
        process();
        EXPECT_EQ (feedbackTarget(), 3.0f) << rate;
        EXPECT_EQ (rig.driver.smoother (Smoothed::outputGain).target(), 1.0f) << rate;
    }
}

TEST (BlockDriverTest, OutputLevelGlidesInsteadOfStepping)
{
    TestDriver rig (44100.0f);
    // One second at the default level lets the gain settle at exactly 1, so that the ramp checked
    // below has a known start.
    rig.render (sineBuffer (2, 44100, 44100.0), 512);
    const auto& gain = rig.driver.smoother (Smoothed::outputGain);
    ASSERT_FALSE (gain.isGliding());
    ASSERT_EQ (gain.current(), 1.0f);

    rig.set (id::outputLevelIndex, 0.7f);
    auto block = sineBuffer (2, 512, 44100.0);
    rig.process (block);

    const auto& ramp = gain.ramp();
    const float c = gain.coefficient();
    // The first sample of the ramp already holds one step of the one-pole: the distance from 1 to
    // 1.122 times the coefficient.
    EXPECT_NEAR (ramp[0], 1.0f + 0.122f * c, 1.0e-6f);
    for (size_t i = 1; i < 512; ++i)
        ASSERT_GT (ramp[i], ramp[i - 1]);
    // After 512 samples the gain has covered less than half the way: 0.05 of 0.122.
    EXPECT_LT (ramp[511], 1.05f);
}

// A steady output level writes no ramp: its gain scales every sample, to the
// bit, and nothing that an earlier step of the chunk left in the ramps it
// shares does.
TEST (BlockDriverTest, SteadyOutputLevelScalesEverySampleByItsGain)
{
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        // The two rigs differ only in output level. They hear the same input, so everything ahead
        // of the output gain is in the same state in both, and one output must be the other times
        // the gain.
        TestDriver unity (44100.0f), scaled (44100.0f);
        scaled.set (id::outputLevelIndex, 0.4f);
        // Two seconds, so that both gains have come to rest before the compared block. While a
        // gain still glides, no single factor relates the two outputs.
        const auto input = sineBuffer (2, 2 * 44100, 44100.0);
        unity.render (input, 512, channels);
        scaled.render (input, 512, channels);
        const auto& gain = scaled.driver.smoother (Smoothed::outputGain);
        ASSERT_FALSE (gain.isGliding());
        ASSERT_LT (gain.current(), 0.9f);

        // Processing works in place, so each rig needs its own copy of the block.
        auto expected = sineBuffer (2, 512, 44100.0);
        auto actual = expected;
        unity.process (expected, channels);
        scaled.process (actual, channels);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i) * gain.current()) << i;
    }
}

// The smoothers share a few ramps, and a steady one writes its ramp only
// where another has written over it, or not at all where its stage reads its
// value. Whatever the ramps hold when a block starts must not reach the
// output: a driver whose ramps are filled with NaN before every block plays
// the same to the bit, while every glide starts, runs, stalls and settles.
TEST (BlockDriverTest, NothingOfAnEarlierChunkIsReadFromTheSharedRamps)
{
    const struct
    {
        float rate;
        int channels;
        bool synced;
    } cases[] = { { 44100.0f, 2, false }, { 44100.0f, 1, true }, { 96000.0f, 2, true }, { 22050.0f, 2, false } };
    constexpr int kBlock = 256;
    constexpr int kBlocks = 400;
    // By block 20 the driver is running; the change then starts the glides again in mid-stream.
    // The 380 blocks that follow, about one second at 96000 Hz and longer at the lower rates, let
    // them run out.
    constexpr int kChangeAt = 20;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        TestDriver clean (c.rate), overwritten (c.rate);
        for (auto* rig : { &clean, &overwritten })
        {
            // The transport is set once and not moved on, so a synced pattern is told the same
            // position for every block. Both rigs get the same, which is all the comparison needs.
            rig->transport = { true, true, 128.0, true, 0.0, 0 };
            rig->set (id::ptnSyncIndex, c.synced ? 1.0f : 0.0f);
        }
        const auto input = sineBuffer (2, kBlock * kBlocks, static_cast<double> (c.rate));
        for (int b = 0; b < kBlocks; ++b)
        {
            // Both rigs change in the same block, before it is processed, so the only difference
            // between them remains the content of the ramps.
            if (b == kChangeAt)
                for (auto* rig : { &clean, &overwritten })
                    for (const auto& [index, value] :
                         { std::pair{ id::ptnSpeedIndex, 0.2f }, std::pair{ id::ptnWidthIndex, 0.3f },
                           std::pair{ id::ptnEnvToIndex, 0.9f }, std::pair{ id::envSpeedIndex, 0.1f },
                           std::pair{ id::envSensIndex, 0.8f }, std::pair{ id::toneColorIndex, 0.8f },
                           std::pair{ id::toneSlopeIndex, 2.0f }, std::pair{ id::modPtnIndex, 0.4f },
                           std::pair{ id::modEnvIndex, 0.7f }, std::pair{ id::mainFrequencyIndex, 0.8f },
                           std::pair{ id::mainResonanceIndex, 0.9f }, std::pair{ id::inputLevelIndex, 0.5f },
                           std::pair{ id::outputLevelIndex, 0.9f }, std::pair{ id::driftIndex, 0.6f },
                           std::pair{ id::ptnSyncSpeedIndex, 5.0f } })
                        rig->set (index, value);

            // NaN spreads through arithmetic and compares unequal to everything, itself included,
            // so a stale value that is read cannot pass unnoticed as a plausible number. The whole
            // capacity is filled, not just the 256 samples this block uses, and it is done before
            // every block because processing writes the ramps again.
            for (auto& ramp : overwritten.driver.stagesForTesting().ramps)
                ramp.hold (std::numeric_limits<float>::quiet_NaN(), kRampCapacity);
            juce::AudioBuffer<float> expected (2, kBlock), actual (2, kBlock);
            for (int channel = 0; channel < 2; ++channel)
            {
                expected.copyFrom (channel, 0, input, channel, b * kBlock, kBlock);
                actual.copyFrom (channel, 0, input, channel, b * kBlock, kBlock);
            }
            clean.process (expected, c.channels);
            overwritten.process (actual, c.channels);
            for (int channel = 0; channel < c.channels; ++channel)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                        << "block " << b << ", channel " << channel << ", sample " << i;
        }
    }
}

TEST (BlockDriverTest, SpectralOffGatesTheDefaultPatternInRhythm)
{
    // With the harmonic switch off the pattern acts on the level, so it can be measured as
    // loudness. Full pattern depth makes the quiet steps close to silent.
    TestDriver rig (44100.0f);
    rig.set (id::harmonicIndex, 0.0f);
    rig.set (id::modPtnIndex, 1.0f);
    rig.set (id::toneColorIndex, 0.0f); // a low-pass that lets the sine through
    rig.set (id::ptnShapeIndex, 4.0f);  // square: a step is loud, then quiet

    const int length = 44100 * 3;
    const auto output = rig.render (sineBuffer (2, length, 44100.0), 512);

    // Pattern "2" on the left at 6.581 steps per second: every second step is
    // silent. Compare the loudest and the quietest 20 ms window after the fade-in.
    const int window = 882;
    float loudest = 0.0f, quietest = 1.0e9f;
    // The first second is skipped, as the controls are still fading in and would give a false
    // quietest window.
    for (int start = 44100; start + window < length; start += window / 2)
    {
        const float rms = output.getRMSLevel (0, start, window);
        loudest = std::max (loudest, rms);
        quietest = std::min (quietest, rms);
    }
    EXPECT_GT (loudest, 0.05f);
    // The quiet steps must be at least 26 dB below the loud ones.
    EXPECT_LT (quietest, loudest * 0.05f);
}

// Noise through a resonant filter that the envelope and, unless held, the
// pattern move, rendered in blocks of several sizes and in blocks of
// kReferenceBlock. The block size decides where the chunks start, and a
// settling glide takes its last step (the last 0.0001) at the start of a
// chunk; once every glide has settled, nothing done once a chunk shows in
// the output.
class BlockSizeTest : public testing::Test
{
protected:
    enum class Pattern
    {
        movesTheCutoff,
        held
    };

    // Every call builds a new driver, so renders share nothing but the noise. With settled set, a
    // first pass in reference blocks brings the glides to rest. That pass uses the same block size
    // whatever blockSize is, so all renders enter the measured pass in the same state.
    static juce::AudioBuffer<float> render (int blockSize, Pattern pattern, bool settled)
    {
        TestDriver rig (static_cast<float> (kRate));
        rig.set (id::mainResonanceIndex, 0.8f);
        rig.set (id::envSensIndex, 0.5f);
        rig.set (id::toneColorIndex, 0.2f);
        if (pattern == Pattern::held)
        {
            // No depth of its own, and none that the envelope lends it.
            rig.set (id::modPtnIndex, 0.0f);
            rig.set (id::ptnEnvToIndex, 0.0f);
        }
        if (settled)
            rig.render (noise(), kReferenceBlock);
        return rig.render (noise(), blockSize);
    }

    // Made on first use and then shared. The fixed seed and the single buffer make sure that two
    // renders differ only in the way they are cut into blocks.
    static const juce::AudioBuffer<float>& noise()
    {
        static const auto signal = noiseBuffer (2, static_cast<int> (kSeconds * kRate), 7);
        return signal;
    }

    // The largest difference from sample `from` on, in dB of the reference's peak.
    static float peakDifferenceDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference,
                                   int from = 0)
    {
        // The difference starts at `from`, but the peak is taken over the whole reference, so
        // results for different starts are on the same scale. Both buffers must be at least as
        // long as the reference.
        float largest = 0.0f, peak = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            peak = std::max (peak, reference.getMagnitude (c, 0, reference.getNumSamples()));
            for (int i = from; i < reference.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (output.getSample (c, i) - reference.getSample (c, i)));
        }
        // A difference of 0 has no level in dB and comes back as exactly kIdenticalDb, which is
        // why tests can compare with that constant by equality.
        return juce::Decibels::gainToDecibels (largest / peak, kIdenticalDb);
    }

    // The RMS of the difference in dB of the reference's RMS, in the channel
    // where it is larger.
    static float rmsDifferenceDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference)
    {
        const int n = reference.getNumSamples();
        // Each channel is measured against its own level, and the worse one is returned, so a good
        // channel cannot mask a bad one.
        float largest = kIdenticalDb;
        for (int c = 0; c < 2; ++c)
        {
            juce::AudioBuffer<float> difference (1, n);
            // Copies the output and adds the reference with gain -1, which leaves the difference.
            difference.copyFrom (0, 0, output, c, 0, n);
            difference.addFrom (0, 0, reference, c, 0, n, -1.0f);
            largest = std::max (largest,
                                juce::Decibels::gainToDecibels (
                                    difference.getRMSLevel (0, 0, n) / reference.getRMSLevel (c, 0, n), kIdenticalDb));
        }
        return largest;
    }

    static constexpr double kRate = 48000.0;
    // More than four whole cycles of the default patterns (two and three
    // steps at 6.6 steps per second and more while the envelope pulls).
    static constexpr double kSeconds = 4.0;
    static constexpr int kReferenceBlock = 4096;
    // Size 1 begins a chunk at every sample. 77 and 1000 do not divide the reference block of
    // 4096, so their boundaries drift against it, while 512 fits in it eight times.
    static constexpr int kBlockSizes[] = { 1, 77, 512, 1000 };
    // A floor far below anything a bound in these tests asks for.
    static constexpr float kIdenticalDb = -400.0f;
};

TEST_F (BlockSizeTest, SettledControlsPlayTheSameToTheBitForAnyBlockSize)
{
    for (const auto pattern : { Pattern::movesTheCutoff, Pattern::held })
    {
        // The reference is rendered once for each pattern and compared with all sizes. Here even
        // the moving pattern must agree exactly, because its clock has been brought up to speed by
        // the same warm-up.
        const auto reference = render (kReferenceBlock, pattern, true);
        for (const int blockSize : kBlockSizes)
            EXPECT_EQ (peakDifferenceDb (render (blockSize, pattern, true), reference), kIdenticalDb)
                << "block size " << blockSize << ", pattern " << (pattern == Pattern::held ? "held" : "moving");
    }
}

// A fresh driver's controls glide from 0 to their values in its first
// blocks. With the pattern held, where those glides end shows only until
// they have.
TEST_F (BlockSizeTest, WithThePatternHeldBlockSizesAgreeOnceTheGlidesHaveSettled)
{
    // Measured: at most -58.2 dB, about a quarter of a second in, where the
    // glides end; the last difference 1.25 s in.
    constexpr float kWhileSettlingDb = -50.0f;
    // Sample 96000, half of the render. That leaves 0.75 s between the last difference measured
    // and the start of the exact comparison.
    constexpr double kSettledSeconds = 2.0;

    const auto reference = render (kReferenceBlock, Pattern::held, false);
    for (const int blockSize : kBlockSizes)
    {
        SCOPED_TRACE (testing::Message() << "block size " << blockSize);
        const auto output = render (blockSize, Pattern::held, false);
        // Checked over the whole render, so this bound covers the glides; the next line then
        // demands equality for the settled part.
        EXPECT_LT (peakDifferenceDb (output, reference), kWhileSettlingDb);
        EXPECT_EQ (peakDifferenceDb (output, reference, static_cast<int> (kSettledSeconds * kRate)), kIdenticalDb);
    }
}

// With the pattern moving the cutoff, the block size moves it for good: its
// clock sums the glided speed, and where the speed's last step fell leaves it
// a fraction of a sample apart, which shows at the pattern's steep edges.
TEST_F (BlockSizeTest, WithThePatternMovingTheCutoffBlockSizesShiftItByAFractionOfASample)
{
    // Measured: peaks up to -32.6 dB at the edges, at most -50.5 dB in RMS;
    // another noise gave -36 and -56 dB.
    constexpr float kShiftedPatternPeakDb = -26.0f;
    // The RMS limit is much stricter than the peak limit because the differences are short bursts
    // at the edges and average out. Both limits lie about 6.5 dB above the measured values.
    constexpr float kShiftedPatternRmsDb = -44.0f;

    const auto reference = render (kReferenceBlock, Pattern::movesTheCutoff, false);
    for (const int blockSize : kBlockSizes)
    {
        SCOPED_TRACE (testing::Message() << "block size " << blockSize);
        const auto output = render (blockSize, Pattern::movesTheCutoff, false);
        EXPECT_LT (peakDifferenceDb (output, reference), kShiftedPatternPeakDb);
        EXPECT_LT (rmsDifferenceDb (output, reference), kShiftedPatternRmsDb);
    }
}

// Below the usual host rates the driver works on several internal samples for each host sample. At
// a factor of 2, a block of 600 is too long for one chunk and is split into 512 and 88, so the
// seams between chunks are covered as well.
TEST (BlockDriverTest, LowHostRatesFillEveryInternalSampleFromTheInput)
{
    for (const double rate : { 22050.0, 16000.0, 8000.0 })
    {
        TestDriver rig (static_cast<float> (rate));
        const auto output = rig.render (sineBuffer (2, 5000, rate), 600);
        // The second half only, since the controls fade in during the first samples. Internal
        // samples left unfilled would pull this level down.
        EXPECT_GT (output.getRMSLevel (0, 2500, 2500), 0.01f) << rate;
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
    }
}

TEST (BlockDriverTest, MonoSeesChannelZeroAlone)
{
    // At 0.02 the input meter stays well below full scale: the RMS is about 0.014, and 20 times
    // that is 0.28. The comparison of the meters at the end is therefore not one of two readings
    // stuck at 1.
    const auto signal = sineBuffer (1, 20000, 44100.0, 0.02f);

    TalvorineAudioProcessor mono;
    // One mono bus in and one out, set before prepareToPlay so that the processor is prepared for
    // a single channel.
    mono.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
    mono.prepareToPlay (44100.0, 500);
    const auto monoOut = renderInBlocks (mono, signal, 500);

    // The same channel beside a silent second channel.
    juce::AudioBuffer<float> stereoIn (2, signal.getNumSamples());
    stereoIn.clear();
    stereoIn.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
    TalvorineAudioProcessor stereo;
    stereo.prepareToPlay (44100.0, 500);
    const auto stereoOut = renderInBlocks (stereo, stereoIn, 500);

    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;
    // The readings must be equal too: a silent second channel adds nothing to the input sum, and
    // the sum is not divided by the channel count.
    for (int m = 0; m < TalvorineAudioProcessor::kNumMeters; ++m)
        EXPECT_EQ (mono.meterReading (m), stereo.meterReading (m)) << m;
}

TEST (BlockDriverTest, MetersStayInTheirRanges)
{
    TestDriver rig (44100.0f);
    // A constant signal has an RMS equal to its value. With 0.025 in both channels the sum is
    // 0.05, and 20 times 0.05 gives the full reading of 1 expected at the end.
    juce::AudioBuffer<float> steady (2, 44100);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (steady.getWritePointer (c), 0.025f, 44100);
    rig.render (steady, 512);

    const auto& driver = rig.driver;
    EXPECT_GE (driver.meterReading (0), 0.0f);
    EXPECT_LE (driver.meterReading (0), 1.0f);
    EXPECT_GE (driver.meterReading (1), 0.0f);
    EXPECT_LE (driver.meterReading (1), 1.0f);
    EXPECT_GT (driver.meterReading (2), 0.0f);
    // The input reading is 20 x the RMS of the smoothed channel sum: full at 0.05.
    EXPECT_NEAR (driver.meterReading (3), 1.0f, 1.0e-3f);
}

TEST (BlockDriverTest, PlayHeadDrivesTheSyncedPattern)
{
    // Without a usable tempo the driver must report 0 and the synced pattern must stand still.
    // Usable means positive and finite in single precision: 1.0e39 is a valid double but lies
    // above the largest float, about 3.4e38. A stopped transport with a good tempo still moves the
    // pattern.
    const struct
    {
        const char* name;
        bool hasPlayHead, hasPosition, playing;
        double bpm, beats;
        bool expectMoving;
        float expectedTempo;
    } cases[] = {
        { "playing at 120", true, true, true, 120.0, 10.25, true, 120.0f },
        { "stopped transport runs on at the tempo", true, true, false, 90.0, 3.0, true, 90.0f },
        { "play head without a position", true, false, true, 120.0, 0.0, false, 0.0f },
        { "no play head", false, true, true, 120.0, 0.0, false, 0.0f },
        { "tempo zero", true, true, false, 0.0, 0.0, false, 0.0f },
        { "negative position", true, true, true, 120.0, -1234.5, true, 120.0f },
        { "nonsense from the host", true, true, true, std::nan (""), std::nan (""), false, 0.0f },
        { "negative tempo", true, true, false, -120.0, 0.0, false, 0.0f },
        { "tempo beyond single precision", true, true, false, 1.0e39, 0.0, false, 0.0f },
        { "infinite tempo", true, true, false, std::numeric_limits<double>::infinity(), 0.0, false, 0.0f },
    };

    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestDriver rig (static_cast<float> (kRate));
        rig.set (id::ptnSyncIndex, 1.0f);
        // The host's transport after `played` samples; a playing host's
        // position moves on with them.
        const auto transportAfter = [&c] (std::int64_t played)
        {
            HostTransport transport;
            transport.hasPlayHead = c.hasPlayHead;
            transport.hasPosition = c.hasPlayHead && c.hasPosition;
            if (transport.hasPosition)
            {
                transport.bpm = c.bpm;
                transport.playing = c.playing;
                // At 120 bpm a block of 512 samples is 512 / 44100 * 2 = 0.0232 beats, so the
                // second call starts at 10.2732 when the first started at 10.25.
                transport.beats = c.beats + static_cast<double> (played) / kRate * c.bpm / 60.0;
                transport.samples = played;
            }
            return transport;
        };

        auto buffer = sineBuffer (2, kBlock, kRate);
        rig.transport = transportAfter (0);
        rig.process (buffer);
        // Remembered between the two blocks: for a transport that does not play, the test can only
        // tell whether the clock moved.
        const double phaseAfterFirst = rig.driver.pattern().phase();
        rig.transport = transportAfter (kBlock);
        rig.process (buffer);
        const double phaseAfterSecond = rig.driver.pattern().phase();

        EXPECT_EQ (rig.driver.tempo(), c.expectedTempo);
        if (c.playing && c.hasPosition && c.hasPlayHead && c.expectMoving)
        {
            // Restarted at the host's position of the second call.
            const double secondStart = c.beats + kBlock / kRate * c.bpm / 60.0;
            // The clock also advances through the second block. At full pace that would add about
            // 0.023 steps, but a fresh rig is still speeding up, so the phase stays within 0.01 of
            // the restart position.
            EXPECT_NEAR (phaseAfterSecond, secondStart, 0.01);
        }
        else
            EXPECT_EQ (phaseAfterSecond != phaseAfterFirst, c.expectMoving);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
    }
}

// The processor reads its play head once a block and hands the driver what
// it tells: a driver given that transport itself plays the same to the bit.
TEST (BlockDriverTest, ProcessorHandsTheDriverWhatItsPlayHeadTells)
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512, kBlocks = 40;
    const struct
    {
        const char* name;
        bool hasPlayHead, hasPosition, hasSongPosition, playing;
    } cases[] = {
        { "no play head", false, false, false, false },
        { "a play head without a position", true, false, false, false },
        { "playing", true, true, true, true },
        { "stopped", true, true, true, false },
        { "a position without beats", true, true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the processor, which is given a pointer to it, so the play head is
        // destroyed after the processor.
        TestPlayHead head;
        head.hasPosition = c.hasPosition;
        head.hasSongPosition = c.hasSongPosition;
        head.playing = c.playing;
        head.bpm = 97.0;
        head.beats = 3.3;
        head.rate = kRate;
        TalvorineAudioProcessor processor;
        if (c.hasPlayHead)
            processor.setPlayHead (&head);
        setPlain (processor, ParameterIds::ptnSync, 1.0f);
        processor.prepareToPlay (kRate, kBlock);
        const auto input = sineBuffer (2, kBlock * kBlocks, kRate);
        // The head is moved on even when the processor was not given it; in that case nothing
        // reads it.
        const auto fromProcessor = renderInBlocks (processor, input, kBlock, &head);

        TestDriver rig (static_cast<float> (kRate));
        rig.set (id::ptnSyncIndex, 1.0f);
        auto fromDriver = input;
        for (int b = 0; b < kBlocks; ++b)
        {
            // The count of samples before this block, which is what the head shows while the
            // processor handles the same block.
            const auto played = static_cast<std::int64_t> (b * kBlock);
            auto& transport = rig.transport;
            transport.hasPlayHead = c.hasPlayHead;
            transport.hasPosition = c.hasPlayHead && c.hasPosition;
            if (transport.hasPosition)
            {
                transport.bpm = head.bpm;
                transport.playing = c.playing;
                // This is the same expression, in the same order and with the same case for 0, as
                // in TestPlayHead::getPosition. Doubles round differently when the terms are
                // regrouped, and the comparison below allows no difference at all.
                if (c.hasSongPosition)
                    transport.beats =
                        played == 0 ? head.beats : head.beats + static_cast<double> (played) / kRate * head.bpm / 60.0;
                transport.samples = played;
            }
            // Refers to the memory of fromDriver, so the processed samples land in place at the
            // block's offset.
            juce::AudioBuffer<float> block (fromDriver.getArrayOfWritePointers(), 2, b * kBlock, kBlock);
            rig.process (block);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (fromDriver.getSample (ch, i), fromProcessor.getSample (ch, i)) << ch << ", " << i;
    }
}

// Hosts that send a position only now and then, or none in beats: the
// pattern restarts at a fresh position and otherwise runs on at the tempo,
// never starting the same step again block after block.
TEST (BlockDriverTest, SyncedPatternRestartsOnlyAtAFreshHostPosition)
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;
    // 120 bpm, one step per beat: two steps per second.
    constexpr double kStepsPerBlock = kBlock / kRate * 2.0;
    // In the warm-up the transport is stopped at beat 0, so the first playing position is a fresh
    // one whenever it comes with beats. The second position is judged against the pace: one block
    // at 120 bpm is 0.0232 steps, and being 0.0004 off that still counts as running on, while 0.01
    // off is a jump.
    const struct
    {
        const char* name;
        bool songPosition;
        double firstBeats, secondBeats;
        bool restartsAtFirst, restartsAtSecond;
    } cases[] = {
        { "a position that moves on restarts there", true, 10.25, 20.5, true, true },
        { "a repeated position runs on", true, 10.25, 10.25, true, false },
        { "playing from where the transport stopped restarts there", true, 0.0, 5.0, true, true },
        { "a position within the host's rounding keeps the pace", true, 10.25, 10.25 + kStepsPerBlock + 0.0004, true,
          false },
        { "a position beyond the host's rounding is a jump", true, 10.25, 10.25 + kStepsPerBlock + 0.01, true, true },
        { "a position without beats runs on", false, 10.25, 20.5, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestDriver rig (static_cast<float> (kRate));
        rig.set (id::ptnSyncIndex, 1.0f);
        rig.set (id::ptnSyncSpeedIndex, 7.0f); // "1/4"
        // A host at 120 bpm whose sample count stays at 0.
        auto& transport = rig.transport;
        transport.hasPlayHead = true;
        transport.hasPosition = true;
        transport.bpm = 120.0;
        transport.samples = 0;

        // A second of transport stopped at beat 0 brings the clock to the
        // tempo's rate.
        transport.playing = false;
        transport.beats = 0.0;
        // 86 blocks, or 44032 samples. Without this the clock would still be speeding up, and the
        // exact step per block expected below would not hold.
        for (int i = 0; i < static_cast<int> (kRate) / kBlock; ++i)
        {
            auto warmUp = sineBuffer (2, kBlock, kRate);
            rig.process (warmUp);
        }

        transport.playing = true;
        double phase = rig.driver.pattern().phase();
        for (const auto& [beats, restarts] :
             { std::pair (c.firstBeats, c.restartsAtFirst), std::pair (c.secondBeats, c.restartsAtSecond) })
        {
            // Without beats the host still reports that it plays and at which tempo, and the clock
            // has to go on from its own phase.
            transport.beats = c.songPosition ? std::optional (beats) : std::nullopt;
            auto buffer = sineBuffer (2, kBlock, kRate);
            rig.process (buffer);
            // In numbers: a restart at 10.25 ends the block at 10.2732. If 10.25 is sent again,
            // the clock must run on to 10.2964 and not return to 10.2732.
            const double expected = (restarts ? beats : phase) + kStepsPerBlock;
            // The next turn expects a clock that runs on to continue from the phase actually
            // reached, so a small deviation does not add up over the two blocks.
            phase = rig.driver.pattern().phase();
            EXPECT_NEAR (phase, expected, 1.0e-3) << (restarts ? "restarted at " : "ran on from ") << beats;
        }
    }
}

namespace
{
// A host that knows its place exactly: the song position moves on with the
// samples played, and the sample count, where it gives one, is that place
// rounded to a whole sample.
struct ExactPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        const double beats = startBeats + static_cast<double> (played) * bpm / 60.0 / rate;
        info.setPpqPosition (beats);
        // The count is derived from the exact beats and then rounded. At 97 bpm, beat 3.3 lies at
        // sample 90018.56 and is reported as 90019, almost half a sample off. Without givesCount
        // the field stays unset.
        if (givesCount)
            info.setTimeInSamples (std::llround (beats * 60.0 / bpm * rate));
        return info;
    }

    double bpm = 120.0, startBeats = 0.0, rate = 44100.0;
    bool givesCount = true;
    juce::int64 played = 0;
};
} // namespace

// A host that gives both its exact position and a sample count sounds as one
// that gives the position alone: the pattern is not snapped to whole samples.
TEST (BlockDriverTest, SyncFollowsAnExactHostToTheSubSample)
{
    constexpr double kRate = 44100.0;
    const struct
    {
        const char* name;
        // The start far into the song tests precision. At 131072 beats, neighbouring single
        // precision values are 1/64 beat apart, so a position rounded to a float could be off by
        // up to 1/128 beat, which is about 213 samples at 97 bpm. The negative start covers a
        // clock below 0.
        double bpm, startBeats;
        int block;
    } cases[] = {
        { "fractional start, large blocks", 97.0, 3.3, 4096 },
        { "far into the song", 97.0, 131072.3, 4096 },
        { "from a pre-roll before 0", 97.0, -1.5, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Builds processor and head anew for each call, so the sample count is the only thing that
        // differs between the two renders. The settings make a shift of the pattern easy to hear:
        // hard edges act directly on the level.
        const auto render = [&] (bool givesCount)
        {
            TalvorineAudioProcessor processor;
            setPlain (processor, ParameterIds::ptnSync, 1.0f);
            setPlain (processor, ParameterIds::ptnSyncSpeed, 9.0f);
            setPlain (processor, ParameterIds::ptnShape, 4.0f); // square: hard edges
            setPlain (processor, ParameterIds::harmonic, 0.0f); // the pattern gates the level
            setPlain (processor, ParameterIds::modPtn, 1.0f);
            ExactPlayHead head;
            head.bpm = c.bpm;
            head.startBeats = c.startBeats;
            head.rate = kRate;
            head.givesCount = givesCount;
            processor.setPlayHead (&head);
            processor.prepareToPlay (kRate, c.block);
            auto output = sineBuffer (2, static_cast<int> (kRate * 2), kRate, 0.5f);
            juce::MidiBuffer midi;
            for (int start = 0; start < output.getNumSamples(); start += c.block)
            {
                const int n = std::min (c.block, output.getNumSamples() - start);
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
                processor.processBlock (block, midi);
                // Moved on after the block, since a play head reports the position of the block
                // about to be processed.
                head.played += n;
            }
            return output;
        };

        const auto withCount = render (true);
        const auto positionOnly = render (false);
        float peak = 0.0f, departure = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < withCount.getNumSamples(); ++i)
            {
                peak = std::max (peak, std::abs (positionOnly.getSample (ch, i)));
                departure =
                    std::max (departure, std::abs (withCount.getSample (ch, i) - positionOnly.getSample (ch, i)));
            }
        // Guards the division below and makes sure that the two renders do not agree merely
        // because both are silent.
        ASSERT_GT (peak, 0.01f);
        // The limit is a hundred-thousandth of the peak. It leaves room for rounding, but not for
        // an edge that has moved to the nearest whole sample.
        EXPECT_LT (juce::Decibels::gainToDecibels (departure / peak, -400.0f), -100.0f);
    }
}

// A block without samples: targets and tempo update, no audio state moves.
TEST (BlockDriverTest, EmptyBlockMovesTargetsButNoAudioState)
{
    TestDriver rig (44100.0f);
    // A first block with sound moves the state away from its start values, so that an unwanted
    // change or reset by the empty block can be seen.
    auto block = sineBuffer (2, 64, 44100.0);
    rig.process (block);

    const auto& driver = rig.driver;
    // These are copies. The driver itself is held by reference and changes with the next process
    // call.
    const auto stagesBefore = driver.filter().state (0).stages;
    const double phaseBefore = driver.pattern().phase();
    const float envelopeBefore = driver.envelope().state();
    rig.set (id::mainFrequencyIndex, 0.9f);
    rig.transport.hasPlayHead = true;
    rig.transport.hasPosition = true;
    rig.transport.bpm = 100.0;
    juce::AudioBuffer<float> empty (2, 0);
    rig.process (empty);

    // The target follows the parameter although there is no sample on which to glide towards it.
    EXPECT_EQ (driver.smoother (Smoothed::frequency).target(), 0.9f);
    EXPECT_EQ (driver.tempo(), 100.0f);
    EXPECT_EQ (driver.filter().state (0).stages, stagesBefore);
    EXPECT_EQ (driver.pattern().phase(), phaseBefore);
    EXPECT_EQ (driver.envelope().state(), envelopeBefore);
}

TEST (BlockDriverTest, AwkwardBuffersAreHandled)
{
    TalvorineAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;

    // More channels than the layout: only the first two are touched.
    juce::AudioBuffer<float> wide (4, 300);
    // Each channel gets its own constant, so the third holds 0.375 and the fourth 0.5. Both are
    // exact in binary and can be compared by equality after the call.
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (wide.getWritePointer (c), 0.125f * static_cast<float> (c + 1), 300);
    processor.processBlock (wide, midi);
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_EQ (wide.getSample (2, i), 0.375f);
        ASSERT_EQ (wide.getSample (3, i), 0.5f);
    }

    // Larger than announced, and odd sizes.
    for (const int size : { 1, 3, 1023, 1025, 8191 })
    {
        auto buffer = sineBuffer (2, size, 44100.0);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < size; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (1, i))) << size;
    }
}

namespace
{
// Looks at every channel from sample `from` to the end. A start at or beyond the end gives true,
// because there is nothing left to look at.
bool allFinite (const juce::AudioBuffer<float>& buffer, int from = 0)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = from; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (BlockDriverTest, OutputIsFiniteAgainSoonAfterBadInput)
{
    // A burst from a faulty upstream plug-in; the largest float, raised by
    // the input level, overflows inside the filter.
    const struct
    {
        const char* name;
        float value;
    } bursts[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+inf", std::numeric_limits<float>::infinity() },
        { "-inf", -std::numeric_limits<float>::infinity() },
        { "denormals", std::numeric_limits<float>::denorm_min() * 7.0f },
        { "largest float", std::numeric_limits<float>::max() },
    };
    constexpr double kBurstStart = 0.3;
    constexpr int kBurstLength = 100;
    constexpr double kRecoverySeconds = 0.1;

    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const bool sync : { false, true })
            for (const auto& burst : bursts)
            {
                SCOPED_TRACE (testing::Message() << burst.name << " at " << rate << " Hz, sync " << sync);
                TalvorineAudioProcessor processor;
                // This head is not passed on to renderInBlocks, so its sample count stays at 0 and
                // a synced pattern is told beat 0 for every block.
                TestPlayHead head;
                processor.setPlayHead (&head);
                setPlain (processor, ParameterIds::ptnSync, sync ? 1.0f : 0.0f);
                setPlain (processor, ParameterIds::inputLevel, 1.0f);
                setPlain (processor, ParameterIds::envSens, 0.0f);
                processor.prepareToPlay (rate, 512);

                auto buffer = sineBuffer (2, static_cast<int> (rate), rate);
                const int burstStart = static_cast<int> (kBurstStart * rate);
                for (int c = 0; c < 2; ++c)
                    for (int i = burstStart; i < burstStart + kBurstLength; ++i)
                        buffer.setSample (c, i, burst.value);
                const auto output = renderInBlocks (processor, buffer, 512);

                // Output may be bad during the burst and for 0.1 s after it. At 44100 Hz the burst
                // starts at 13230, and checking begins at 13230 + 100 + 4410 = 17740.
                const int recovered = burstStart + kBurstLength + static_cast<int> (kRecoverySeconds * rate);
                EXPECT_TRUE (allFinite (output, recovered));
                // Finite samples alone are not enough: a processor that fell silent after the
                // burst would pass the check above.
                EXPECT_GT (output.getRMSLevel (0, output.getNumSamples() - 4096, 4096), 0.01f); // still sounding
            }
}

TEST (BlockDriverTest, NonFiniteStateReturnsToItsPreparedValue)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    using Poison = std::function<void (const BlockDriver::StagesForTesting&)>;
    // Each case damages one piece of state and leaves the rest as the first block left it, so a
    // stage that is not repaired is named by the trace. Filters and DC blocker are hit in
    // different channels to cover both.
    const struct
    {
        const char* where;
        Poison poison;
    } cases[] = {
        { "ladder stage",
          [] (const auto& s) {
              s.filter.stateForTesting (1).stages = { 0.0f, 0.0f, nan, 0.0f };
          } },
        { "interpolation filter",
          [] (const auto& s) { s.filter.stateForTesting (0).interpolator.sections[1].z2 = nan; } },
        { "decimation filter",
          [] (const auto& s) { s.filter.stateForTesting (1).decimator.sections[0].z1 = INFINITY; } },
        { "envelope", [] (const auto& s) { s.envelope.setStateForTesting (nan); } },
        { "pattern clock", [] (const auto& s) { s.pattern.setPhaseForTesting (std::nan ("")); } },
        { "pattern output smoothing",
          [] (const auto& s) {
              // Writes the first channel's current value back, so only the second one is damaged.
              s.pattern.setOutputSmoothingStateForTesting ({ s.pattern.outputSmoothingState()[0], nan });
          } },
        { "DC blocker", [] (const auto& s) { s.dcBlocker.setStateForTesting (0, -INFINITY); } },
        { "level follower", [] (const auto& s) { s.levelFollowers[3].setState (nan); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        TestDriver rig (44100.0f);
        // A block before the damage gets the stages running, so the repair is tested on a driver
        // in use and not on a freshly prepared one.
        auto buffer = sineBuffer (2, 512, 44100.0);
        rig.process (buffer);

        c.poison (rig.driver.stagesForTesting());
        // The buffer holds the first block's output by now and has to be filled with input again.
        buffer = sineBuffer (2, 512, 44100.0);
        // The driver must have repaired itself by the end of this block. The block's own output is
        // not checked.
        rig.process (buffer);

        // All stages are examined in every case, because a NaN can travel from the damaged stage
        // into those behind it.
        const auto& driver = rig.driver;
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto& state = driver.filter().state (channel);
            for (const float s : state.stages)
                EXPECT_TRUE (std::isfinite (s));
            EXPECT_TRUE (state.interpolator.stateIsFinite());
            EXPECT_TRUE (state.decimator.stateIsFinite());
        }
        EXPECT_TRUE (std::isfinite (driver.envelope().state()));
        EXPECT_TRUE (std::isfinite (driver.pattern().phase()));
        for (const float s : driver.pattern().outputSmoothingState())
            EXPECT_TRUE (std::isfinite (s));
        for (size_t lane = 0; lane < DcBlocker::kLanes; ++lane)
            EXPECT_TRUE (std::isfinite (driver.dcBlocker().state (lane)));
        for (int m = 0; m < BlockDriver::kNumMeters; ++m)
        {
            EXPECT_TRUE (std::isfinite (driver.levelFollower (m).state()));
            EXPECT_TRUE (std::isfinite (driver.meterReading (m)));
        }

        // One block after the damage the output must be clean from its first sample.
        buffer = sineBuffer (2, 512, 44100.0);
        rig.process (buffer);
        EXPECT_TRUE (allFinite (buffer));
    }
}

// Reset ends the tails the filters, the envelope and the DC blocker hold;
// the pattern clock and the glides run on.
TEST (BlockDriverTest, ResetClearsTheTailsAndKeepsTheClockAndTheGlides)
{
    TestDriver rig (44100.0f);
    rig.set (id::mainResonanceIndex, 1.0f);
    rig.set (id::mainFrequencyIndex, 0.3f);
    // High resonance and a loud input leave a strong tail in the filter, so clearing it makes a
    // difference.
    rig.render (sineBuffer (2, 44100, 44100.0, 0.8f), 512);

    auto& driver = rig.driver;
    const double phase = driver.pattern().phase();
    const float frequencyTarget = driver.smoother (Smoothed::frequency).target();
    // If the envelope were still at 0, the check after the reset would prove nothing.
    ASSERT_NE (driver.envelope().state(), 0.0f);
    driver.reset();

    EXPECT_EQ (driver.pattern().phase(), phase);
    EXPECT_EQ (driver.smoother (Smoothed::frequency).target(), frequencyTarget);
    EXPECT_EQ (driver.envelope().state(), 0.0f);
    for (size_t lane = 0; lane < DcBlocker::kLanes; ++lane)
        EXPECT_EQ (driver.dcBlocker().state (lane), 0.0f);
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& state = driver.filter().state (c);
        // Exact zeros are required and not just small values: whatever is left over would ring on
        // through the resonance and break the silence checked below.
        EXPECT_EQ (state.stages, (std::array<float, kNumLadderStages>{}));
        for (const auto* filter : { &state.interpolator, &state.decimator })
            for (const auto& section : filter->sections)
                EXPECT_TRUE (section.z1 == 0.0 && section.z2 == 0.0);
    }

    // Without the old tail, silence in is silence out.
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    // The glides and the pattern clock still run here, but they only scale or steer what passes
    // through, so exact silence is expected.
    const auto output = rig.render (silence, 512);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (output.getMagnitude (c, 0, output.getNumSamples()), 0.0f);
}

TEST (BlockDriverTest, BypassDelaysTheInputByTheReportedLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int blockSize : { 1, 3, 64, 512 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            TalvorineAudioProcessor processor;
            processor.prepareToPlay (rate, blockSize);
            const int latency = processor.getLatencySamples();
            // Below 88200 Hz there are 4 samples to make up for; at 96000 Hz the bypass passes the
            // input straight through.
            EXPECT_EQ (latency, rate < 88200.0 ? 4 : 0);

            const auto input = noiseBuffer (2, 2000, 3);

            auto output = input;
            juce::MidiBuffer midi;
            for (int start = 0; start < output.getNumSamples(); start += blockSize)
            {
                const int n = std::min (blockSize, output.getNumSamples() - start);
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
                processor.processBlockBypassed (block, midi);
            }
            // The first 4 samples are silence because the delay line starts empty, and output
            // sample 4 is input sample 0. There is no fade when bypass is on from the first block.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (c, i), i < latency ? 0.0f : input.getSample (c, i - latency)) << i;
        }
}

TEST (BlockDriverTest, BypassAfterPlayingDelaysTheInputItHeard)
{
    // Playing keeps the bypass line filled, for blocks shorter and longer
    // than the latency: once the fade is over, the bypass plays exactly the
    // input of the latency before, the last playing block's included.
    constexpr int kPlayed = 3001;
    constexpr int kTotal = 5000;
    for (const int blockSize : { 1, 3, 4, 5, 64, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (44100.0, blockSize);
        const int latency = processor.getLatencySamples();
        // With no latency there would be no delay line to keep filled, and the test would check
        // nothing.
        ASSERT_GT (latency, 0);

        const auto input = noiseBuffer (2, kTotal, 5);

        auto output = input;
        juce::MidiBuffer midi;
        int bypassStart = -1;
        for (int start = 0; start < kTotal; start += blockSize)
        {
            const int n = std::min (blockSize, kTotal - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            if (start < kPlayed)
                processor.processBlock (block, midi);
            else
            {
                // Keeps the start of the first bypassed block only; later blocks must not move it.
                bypassStart = bypassStart < 0 ? start : bypassStart;
                processor.processBlockBypassed (block, midi);
            }
        }
        // The fade is over after kBypassFadeSamples, or at the end of the first bypassed block
        // when that is shorter.
        const int faded = bypassStart + std::min (blockSize, TalvorineAudioProcessor::kBypassFadeSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = faded; i < kTotal; ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << i;
    }
}

TEST (BlockDriverTest, SwitchingBypassCrossfadesWithoutAClick)
{
    // A steady sine through a filter left open: away from the switches the
    // output moves at most by the sine's own slope, and so it must at them.
    TalvorineAudioProcessor processor;
    setPlain (processor, ParameterIds::mainFrequency, 1.0f);
    setPlain (processor, ParameterIds::modPtn, 0.0f);
    processor.prepareToPlay (44100.0, 512);
    constexpr int kBlocks = 40;
    auto signal = sineBuffer (2, 512 * kBlocks, 44100.0, 0.5f);
    // The steepest step of the sine from one sample to the next: 0.5 * 2 pi * 220 / 44100, about
    // 0.0157.
    const float sineSlope = 0.5f * 2.0f * juce::MathConstants<float>::pi * 220.0f / 44100.0f;

    juce::MidiBuffer midi;
    for (int b = 0; b < kBlocks; ++b)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * 512, 512);
        // Changes every ten blocks: playing, bypassed, playing, bypassed. That gives three
        // switches, at samples 5120, 10240 and 15360, in both directions.
        if ((b / 10) % 2 == 1)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }

    float largestStep = 0.0f;
    // Begins at sample 2048, when the controls of the fresh processor have had four blocks to
    // glide, and so before the first switch.
    for (int i = 512 * 4; i < signal.getNumSamples(); ++i)
        largestStep = std::max (largestStep, std::abs (signal.getSample (0, i) - signal.getSample (0, i - 1)));
    // Half as much again as the sine's own slope, about 0.0235, leaves room for the filter and the
    // fade but not for a jump.
    EXPECT_LT (largestStep, 1.5f * sineSlope);
}

TEST (BlockDriverTest, InputBeyondTheLoudestPlayableLevelEntersAsSilence)
{
    // A block from a broken upstream plug-in: whatever lies beyond +36 dBFS
    // leaves nothing behind, so the output is exactly what silence in its
    // place gives. +36 dBFS itself is still played.
    const struct
    {
        // 64 is 20 * log10 (64) = 36.1 dB above full scale and is the last level that counts as
        // playable. 64.5 is the nearest probe beyond it, and the rest reach up to the largest
        // float.
        const char* name;
        float level;
        bool played;
    } levels[] = {
        { "+36 dBFS", 64.0f, true }, { "just beyond", 64.5f, false },
        { "1e5", 1.0e5f, false },    { "1e10", 1.0e10f, false },
        { "1e30", 1.0e30f, false },  { "largest float", std::numeric_limits<float>::max(), false },
    };
    constexpr int kBlock = 512;
    constexpr int kBadBlock = 20;

    for (const double rate : { 22050.0, 44100.0, 96000.0 })
        for (const bool sync : { false, true })
            for (const auto& level : levels)
            {
                SCOPED_TRACE (testing::Message() << level.name << " at " << rate << " Hz, sync " << sync);
                // Renders 60 blocks in which block 20 is replaced by the given level with
                // alternating sign. Passing 0 gives the reference with silence in the same place,
                // so the two renders have the same sine before and after.
                const auto render = [&] (float badLevel)
                {
                    TalvorineAudioProcessor processor;
                    TestPlayHead head;
                    head.rate = rate;
                    processor.setPlayHead (&head);
                    setPlain (processor, ParameterIds::ptnSync, sync ? 1.0f : 0.0f);
                    // The envelope is made sensitive, so if it heard the bad block, its slow fall
                    // would change the blocks that follow and show up in the comparison.
                    setPlain (processor, ParameterIds::envSens, 0.5f);
                    processor.prepareToPlay (rate, kBlock);
                    auto buffer = sineBuffer (2, kBlock * 60, rate);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < kBlock; ++i)
                            buffer.setSample (c, kBadBlock * kBlock + i, i % 2 == 0 ? badLevel : -badLevel);
                    return renderInBlocks (processor, buffer, kBlock, &head);
                };

                const auto bad = render (level.level);
                const auto silent = render (0.0f);
                bool identical = true;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < bad.getNumSamples(); ++i)
                        identical = identical && bad.getSample (c, i) == silent.getSample (c, i);
                // Checked both ways: beyond the limit each sample must match the silent render,
                // and at 64 the renders must differ. The second part catches a limit that has been
                // set too low.
                EXPECT_EQ (identical, ! level.played);
                EXPECT_TRUE (allFinite (bad));
            }
}
