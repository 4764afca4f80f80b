#include "processor/ParameterIds.h"
#include "processor/ProcessorProbe.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Smoothed = TalvorineAudioProcessor::Smoothed;

} // namespace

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
                          EXPECT_EQ (start, next);
                          EXPECT_LE (hostSamples * c.factor, kChunkCapacity);
                          next += hostSamples;
                          sizes.push_back (hostSamples);
                      });
        EXPECT_EQ (sizes, c.expected) << c.numSamples << " at factor " << c.factor;
    }
}

TEST (BlockDriverTest, LevelControlsSetGainTargets)
{
    const struct
    {
        float level, gain;
    } cases[] = { { 0.68f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 6.31f }, { 0.7f, 1.122f } };

    for (const auto& c : cases)
    {
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (44100.0, 64);
        setPlain (processor, ParameterIds::inputLevel, c.level);
        setPlain (processor, ParameterIds::outputLevel, c.level);
        auto buffer = sineBuffer (2, 64, 44100.0);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_NEAR (processor.smoother (Smoothed::inputGain).target(), c.gain, 1.0e-6f) << c.level;
        EXPECT_NEAR (processor.smoother (Smoothed::outputGain).target(), c.gain, 1.0e-6f) << c.level;
    }
}

// The controls reach the stages again only when a parameter moves, and
// always on the first block after preparing.
TEST (BlockDriverTest, ControlsFollowChangesAndPreparation)
{
    TalvorineAudioProcessor processor;
    juce::MidiBuffer midi;
    const auto process = [&]
    {
        auto buffer = sineBuffer (2, 64, 44100.0);
        processor.processBlock (buffer, midi);
    };
    const auto feedbackTarget = [&] { return probe (processor).stereoFilter().state (1).feedback.target(); };

    setPlain (processor, ParameterIds::mainResonance, 0.5f);
    processor.prepareToPlay (44100.0, 64);
    process();
    EXPECT_EQ (feedbackTarget(), 2.0f);

    setPlain (processor, ParameterIds::mainResonance, 0.75f);
    process();
    EXPECT_EQ (feedbackTarget(), 3.0f);

    for (const double rate : { 96000.0, 22050.0 })
    {
        processor.prepareToPlay (rate, 64);
        process();
        EXPECT_EQ (feedbackTarget(), 3.0f) << rate;
        EXPECT_EQ (processor.smoother (Smoothed::outputGain).target(), 1.0f) << rate;
    }
}

TEST (BlockDriverTest, OutputLevelGlidesInsteadOfStepping)
{
    TalvorineAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    auto buffer = sineBuffer (2, 44100, 44100.0);
    renderInBlocks (processor, buffer, 512);
    ASSERT_FALSE (processor.smoother (Smoothed::outputGain).isGliding());
    ASSERT_EQ (processor.smoother (Smoothed::outputGain).current(), 1.0f);

    setPlain (processor, ParameterIds::outputLevel, 0.7f);
    auto block = sineBuffer (2, 512, 44100.0);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    const auto& ramp = processor.smoother (Smoothed::outputGain).ramp();
    const float c = processor.smoother (Smoothed::outputGain).coefficient();
    EXPECT_NEAR (ramp[0], 1.0f + 0.122f * c, 1.0e-6f);
    for (size_t i = 1; i < 512; ++i)
        ASSERT_GT (ramp[i], ramp[i - 1]);
    EXPECT_LT (ramp[511], 1.05f);
}

TEST (BlockDriverTest, SpectralOffGatesTheDefaultPatternInRhythm)
{
    TalvorineAudioProcessor processor;
    setPlain (processor, ParameterIds::harmonic, 0.0f);
    setPlain (processor, ParameterIds::modPtn, 1.0f);
    setPlain (processor, ParameterIds::toneColor, 0.0f); // a low-pass that lets the sine through
    setPlain (processor, ParameterIds::ptnShape, 4.0f);  // square: a step is loud, then quiet
    processor.prepareToPlay (44100.0, 512);

    const int length = 44100 * 3;
    const auto output = renderInBlocks (processor, sineBuffer (2, length, 44100.0), 512);

    // Pattern "2" on the left at 6.581 steps per second: every second step is
    // silent. Compare the loudest and the quietest 20 ms window after the fade-in.
    const int window = 882;
    float loudest = 0.0f, quietest = 1.0e9f;
    for (int start = 44100; start + window < length; start += window / 2)
    {
        const float rms = output.getRMSLevel (0, start, window);
        loudest = std::max (loudest, rms);
        quietest = std::min (quietest, rms);
    }
    EXPECT_GT (loudest, 0.05f);
    EXPECT_LT (quietest, loudest * 0.05f);
}

// A signal whose pattern, envelope and filter all move, rendered at several
// block sizes after the same warm-up.
class BlockSizeTest : public testing::Test
{
protected:
    static juce::AudioBuffer<float> render (int blockSize, bool warmUp)
    {
        TalvorineAudioProcessor processor;
        setPlain (processor, ParameterIds::mainResonance, 0.8f);
        setPlain (processor, ParameterIds::envSens, 0.5f);
        setPlain (processor, ParameterIds::toneColor, 0.2f);
        processor.prepareToPlay (kRate, blockSize);
        if (warmUp)
            renderInBlocks (processor, sineBuffer (2, static_cast<int> (kRate * 1.5), kRate, 0.5f), 1024);
        return renderInBlocks (processor, sineBuffer (2, 30000, kRate, 0.5f), blockSize);
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }

    static constexpr double kRate = 48000.0;
};

TEST_F (BlockSizeTest, SettledOutputIsIdenticalForAnyBlockSize)
{
    const auto reference = render (4096, true);
    for (const int blockSize : { 512, 77, 1 })
        EXPECT_EQ (largestDifference (render (blockSize, true), reference), 0.0f) << "block size " << blockSize;
}

TEST_F (BlockSizeTest, GlidesAfterPreparationEndOnChunkBoundaries)
{
    // A settling smoother jumps the last 0.0001 at the start of the next
    // chunk, so while controls glide the block size may shift a pattern edge
    // by a fraction of a sample; the sound stays the same.
    const auto reference = render (4096, false);
    for (const int blockSize : { 512, 77, 1 })
    {
        const auto output = render (blockSize, false);
        juce::AudioBuffer<float> difference (output);
        for (int c = 0; c < 2; ++c)
            difference.addFrom (c, 0, reference, c, 0, reference.getNumSamples(), -1.0f);
        EXPECT_LT (largestDifference (output, reference), 0.05f) << "block size " << blockSize;
        EXPECT_LT (difference.getRMSLevel (0, 0, difference.getNumSamples()),
                   0.001f * reference.getRMSLevel (0, 0, reference.getNumSamples()) + 1.0e-4f)
            << "block size " << blockSize;
    }
}

TEST (BlockDriverTest, LowHostRatesFillEveryInternalSampleFromTheInput)
{
    for (const double rate : { 22050.0, 16000.0, 8000.0 })
    {
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (rate, 600);
        const auto input = sineBuffer (2, 5000, rate);
        const auto output = renderInBlocks (processor, input, 600);
        EXPECT_GT (output.getRMSLevel (0, 2500, 2500), 0.01f) << rate;
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
    }
}

TEST (BlockDriverTest, MonoSeesChannelZeroAlone)
{
    const auto signal = sineBuffer (1, 20000, 44100.0, 0.02f);

    TalvorineAudioProcessor mono;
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
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ (probe (mono).meterReadings()[m].load(), probe (stereo).meterReadings()[m].load()) << m;
}

TEST (BlockDriverTest, MetersStayInTheirRanges)
{
    TalvorineAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> steady (2, 44100);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (steady.getWritePointer (c), 0.025f, 44100);
    renderInBlocks (processor, steady, 512);

    EXPECT_GE (probe (processor).meterReadings()[0].load(), 0.0f);
    EXPECT_LE (probe (processor).meterReadings()[0].load(), 1.0f);
    EXPECT_GE (probe (processor).meterReadings()[1].load(), 0.0f);
    EXPECT_LE (probe (processor).meterReadings()[1].load(), 1.0f);
    EXPECT_GT (probe (processor).meterReadings()[2].load(), 0.0f);
    // The input reading is 20 x the RMS of the smoothed channel sum: full at 0.05.
    EXPECT_NEAR (probe (processor).meterReadings()[3].load(), 1.0f, 1.0e-3f);
}

TEST (BlockDriverTest, PlayHeadDrivesTheSyncedPattern)
{
    const struct
    {
        const char* name;
        bool attachPlayHead, hasPosition, playing;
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

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TalvorineAudioProcessor processor;
        setPlain (processor, ParameterIds::ptnSync, 1.0f);
        TestPlayHead head;
        head.hasPosition = c.hasPosition;
        head.playing = c.playing;
        head.bpm = c.bpm;
        head.beats = c.beats;
        if (c.attachPlayHead)
            processor.setPlayHead (&head);
        processor.prepareToPlay (44100.0, 512);

        auto buffer = sineBuffer (2, 512, 44100.0);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        const double phaseAfterFirst = probe (processor).patternModulator().phase();
        head.samples += buffer.getNumSamples();
        processor.processBlock (buffer, midi);
        const double phaseAfterSecond = probe (processor).patternModulator().phase();

        EXPECT_EQ (probe (processor).lastTempo(), c.expectedTempo);
        if (c.playing && c.hasPosition && c.attachPlayHead && c.expectMoving)
        {
            // Restarted at the host's position of the second call.
            const double secondStart = c.beats + 512.0 / 44100.0 * c.bpm / 60.0;
            EXPECT_NEAR (phaseAfterSecond, secondStart, 0.01);
        }
        else
            EXPECT_EQ (phaseAfterSecond != phaseAfterFirst, c.expectMoving);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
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
        TalvorineAudioProcessor processor;
        setPlain (processor, ParameterIds::ptnSync, 1.0f);
        setPlain (processor, ParameterIds::ptnSyncSpeed, 7.0f); // "1/4"
        TestPlayHead head;
        processor.setPlayHead (&head);
        processor.prepareToPlay (kRate, kBlock);
        juce::MidiBuffer midi;

        // A second of transport stopped at beat 0 brings the clock to the
        // tempo's rate.
        head.playing = false;
        for (int i = 0; i < static_cast<int> (kRate) / kBlock; ++i)
        {
            auto warmUp = sineBuffer (2, kBlock, kRate);
            processor.processBlock (warmUp, midi);
        }

        head.playing = true;
        head.hasSongPosition = c.songPosition;
        double phase = probe (processor).patternModulator().phase();
        for (const auto& [beats, restarts] :
             { std::pair (c.firstBeats, c.restartsAtFirst), std::pair (c.secondBeats, c.restartsAtSecond) })
        {
            head.beats = beats;
            auto buffer = sineBuffer (2, kBlock, kRate);
            processor.processBlock (buffer, midi);
            const double expected = (restarts ? beats : phase) + kStepsPerBlock;
            phase = probe (processor).patternModulator().phase();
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
        ASSERT_GT (peak, 0.01f);
        EXPECT_LT (juce::Decibels::gainToDecibels (departure / peak, -400.0f), -100.0f);
    }
}

TEST (BlockDriverTest, AwkwardBuffersAreHandled)
{
    TalvorineAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;

    // No samples: targets and tempo update, no audio state moves.
    setPlain (processor, ParameterIds::mainFrequency, 0.9f);
    const auto stateBefore = probe (processor).stereoFilter().state (0).stages;
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.smoother (Smoothed::frequency).target(), 0.9f);
    EXPECT_EQ (probe (processor).stereoFilter().state (0).stages, stateBefore);

    // More channels than the layout: only the first two are touched.
    juce::AudioBuffer<float> wide (4, 300);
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

                const int recovered = burstStart + kBurstLength + static_cast<int> (kRecoverySeconds * rate);
                EXPECT_TRUE (allFinite (output, recovered));
                EXPECT_GT (output.getRMSLevel (0, output.getNumSamples() - 4096, 4096), 0.01f); // still sounding
            }
}

TEST (BlockDriverTest, NonFiniteStateReturnsToItsPreparedValue)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    using Poison = std::function<void (TalvorineAudioProcessor&)>;
    const struct
    {
        const char* where;
        Poison poison;
    } cases[] = {
        { "ladder stage",
          [] (auto& p) {
              probe (p).stereoFilter().stateForTesting (1).stages = { 0.0f, 0.0f, nan, 0.0f };
          } },
        { "interpolation filter",
          [] (auto& p) { probe (p).stereoFilter().stateForTesting (0).interpolator.sections[1].z2 = nan; } },
        { "decimation filter",
          [] (auto& p) { probe (p).stereoFilter().stateForTesting (1).decimator.sections[0].z1 = INFINITY; } },
        { "envelope", [] (auto& p) { probe (p).envelopeFollower().setStateForTesting (nan); } },
        { "pattern clock", [] (auto& p) { probe (p).patternModulator().setPhaseForTesting (std::nan ("")); } },
        { "pattern output smoothing",
          [] (auto& p)
          {
              probe (p).patternModulator().setOutputSmoothingStateForTesting (
                  { probe (p).patternModulator().outputSmoothingState()[0], nan });
          } },
        { "DC blocker", [] (auto& p) { probe (p).dcBlocker().setStateForTesting (0, -INFINITY); } },
        { "level follower", [] (auto& p) { probe (p).levelFollowers()[3].setState (nan); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        auto buffer = sineBuffer (2, 512, 44100.0);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        c.poison (processor);
        buffer = sineBuffer (2, 512, 44100.0);
        processor.processBlock (buffer, midi);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto& filterState = probe (processor).stereoFilter().state (channel);
            for (const float s : filterState.stages)
                EXPECT_TRUE (std::isfinite (s));
            EXPECT_TRUE (filterState.interpolator.stateIsFinite());
            EXPECT_TRUE (filterState.decimator.stateIsFinite());
        }
        EXPECT_TRUE (std::isfinite (probe (processor).envelopeFollower().state()));
        EXPECT_TRUE (std::isfinite (probe (processor).patternModulator().phase()));
        for (const float s : probe (processor).patternModulator().outputSmoothingState())
            EXPECT_TRUE (std::isfinite (s));
        for (size_t lane = 0; lane < DcBlocker::kLanes; ++lane)
            EXPECT_TRUE (std::isfinite (probe (processor).dcBlocker().state (lane)));
        for (size_t m = 0; m < probe (processor).levelFollowers().size(); ++m)
        {
            EXPECT_TRUE (std::isfinite (probe (processor).levelFollowers()[m].state()));
            EXPECT_TRUE (std::isfinite (probe (processor).meterReadings()[m].load()));
        }

        buffer = sineBuffer (2, 512, 44100.0);
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer));
    }
}

TEST (BlockDriverTest, ResetEndsTheTailAndKeepsTheControls)
{
    TalvorineAudioProcessor processor;
    setPlain (processor, ParameterIds::mainResonance, 1.0f);
    setPlain (processor, ParameterIds::mainFrequency, 0.3f);
    processor.prepareToPlay (44100.0, 512);
    auto loud = sineBuffer (2, 44100, 44100.0, 0.8f);
    renderInBlocks (processor, loud, 512);

    const double phase = probe (processor).patternModulator().phase();
    const float frequencyTarget = processor.smoother (Smoothed::frequency).target();
    processor.reset();

    EXPECT_EQ (probe (processor).patternModulator().phase(), phase);
    EXPECT_EQ (processor.smoother (Smoothed::frequency).target(), frequencyTarget);
    EXPECT_EQ (plainValue (processor, ParameterIds::mainResonance), 1.0f);
    EXPECT_EQ (probe (processor).envelopeFollower().state(), 0.0f);
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& filterState = probe (processor).stereoFilter().state (c);
        for (const auto* filter : { &filterState.interpolator, &filterState.decimator })
            for (const auto& section : filter->sections)
                EXPECT_TRUE (section.z1 == 0.0 && section.z2 == 0.0);
    }

    // Without the old tail, silence in is silence out.
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    const auto output = renderInBlocks (processor, silence, 512);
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
            EXPECT_EQ (latency, rate < 88200.0 ? 4 : 0);

            juce::AudioBuffer<float> input (2, 2000);
            juce::Random random (3);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    input.setSample (c, i, random.nextFloat() - 0.5f);

            auto output = input;
            juce::MidiBuffer midi;
            for (int start = 0; start < output.getNumSamples(); start += blockSize)
            {
                const int n = std::min (blockSize, output.getNumSamples() - start);
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
                processor.processBlockBypassed (block, midi);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (c, i), i < latency ? 0.0f : input.getSample (c, i - latency)) << i;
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
    const float sineSlope = 0.5f * 2.0f * juce::MathConstants<float>::pi * 220.0f / 44100.0f;

    juce::MidiBuffer midi;
    for (int b = 0; b < kBlocks; ++b)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * 512, 512);
        if ((b / 10) % 2 == 1)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }

    float largestStep = 0.0f;
    for (int i = 512 * 4; i < signal.getNumSamples(); ++i)
        largestStep = std::max (largestStep, std::abs (signal.getSample (0, i) - signal.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 1.5f * sineSlope);
}

TEST (BlockDriverTest, InputBeyondTheLoudestPlayableLevelEntersAsSilence)
{
    // A block from a broken upstream plug-in: whatever lies beyond +36 dBFS
    // leaves nothing behind, so the output is exactly what silence in its
    // place gives. +36 dBFS itself is still played.
    const struct
    {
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
                const auto render = [&] (float badLevel)
                {
                    TalvorineAudioProcessor processor;
                    TestPlayHead head;
                    head.rate = rate;
                    processor.setPlayHead (&head);
                    setPlain (processor, ParameterIds::ptnSync, sync ? 1.0f : 0.0f);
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
                EXPECT_EQ (identical, ! level.played);
                EXPECT_TRUE (allFinite (bad));
            }
}
