// Drives the built VST3 and LV2 the way a careless or broken host would:
// blocks longer than announced, absurd input levels, values and texts that
// are no numbers, and a host that wants to know how long the plug-in rings.

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedFormats.h"
#include "support/HostedParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A playing transport at 120 BPM that moves on with what the test renders.
struct MovingPlayHead final : juce::AudioPlayHead
{
    explicit MovingPlayHead (double sampleRate) : rate (sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (kBpm);
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        info.setPpqPosition (static_cast<double> (samples) / rate * kBpm / 60.0);
        return info;
    }

    static constexpr double kBpm = 120.0;
    double rate;
    juce::int64 samples = 0;
};

// A sine with some noise on both channels.
juce::AudioBuffer<float> testSignal (int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (23);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (
                c, i,
                0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate)) +
                    0.1f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

// Renders in place in blocks of blockSize, moving the play head on.
void renderInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize,
                     MovingPlayHead& head)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        instance.processBlock (block, midi);
        head.samples += n;
    }
}

// Energy of the difference against the energy of the reference, in dB.
double differenceDb (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& reference, int from)
{
    double error = 0.0, energy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < reference.getNumSamples(); ++i)
        {
            const double d = static_cast<double> (actual.getSample (c, i)) - reference.getSample (c, i);
            error += std::isfinite (d) ? d * d : std::numeric_limits<double>::infinity();
            energy += static_cast<double> (reference.getSample (c, i)) * reference.getSample (c, i);
        }
    return error > 0.0 ? 10.0 * std::log10 (error / energy) : -std::numeric_limits<double>::infinity();
}

float largestMagnitude (const juce::AudioBuffer<float>& buffer)
{
    float largest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = std::abs (buffer.getSample (c, i));
            largest = std::isfinite (v) ? std::max (largest, v) : std::numeric_limits<float>::infinity();
        }
    return largest;
}

class HarshHostTest : public HostedFormatTest
{
};
} // namespace

// A host that announces 64 samples and then sends more must still be heard
// as an instance prepared for the longer blocks, synced pattern included.
TEST_P (HarshHostTest, BlocksLongerThanAnnouncedPlayLikeAPreparedInstance)
{
    constexpr double rate = 44100.0;
    constexpr int kAnnounced = 64;
    // Both first play a second in announced blocks: while the controls glide
    // after preparing, the processor's own output depends on where calls
    // start, whatever the host.
    constexpr int kWarmUp = 44100;
    for (const int blockSize : { 65, 100, 256, 1000, 64 * kAnnounced, 8192 })
        for (const bool sync : { false, true })
        {
            SCOPED_TRACE (testing::Message() << blockSize << " samples, sync " << sync);
            const std::vector<std::pair<const char*, float>> settings = { { "PTN Sync", sync ? 1.0f : 0.0f },
                                                                          { "MAIN Resonance", 0.7f } };
            auto harsh = createInstance (settings);
            auto prepared = createInstance (settings);
            ASSERT_NE (harsh, nullptr);
            ASSERT_NE (prepared, nullptr);
            MovingPlayHead harshHead (rate), preparedHead (rate);
            harsh->setPlayHead (&harshHead);
            prepared->setPlayHead (&preparedHead);
            harsh->prepareToPlay (rate, kAnnounced);
            prepared->prepareToPlay (rate, blockSize);

            auto warmUp = testSignal (kWarmUp, rate);
            auto alsoWarmUp = warmUp;
            renderInBlocks (*harsh, warmUp, kAnnounced, harshHead);
            renderInBlocks (*prepared, alsoWarmUp, kAnnounced, preparedHead);

            auto fromHarsh = testSignal (blockSize * std::max (4, kWarmUp / blockSize), rate);
            auto fromPrepared = fromHarsh;
            renderInBlocks (*harsh, fromHarsh, blockSize, harshHead);
            renderInBlocks (*prepared, fromPrepared, blockSize, preparedHead);

            EXPECT_LT (largestMagnitude (fromHarsh), 10.0f);
            EXPECT_LT (differenceDb (fromHarsh, fromPrepared, 0), -60.0);
        }
}

// One block from a broken upstream plug-in, however loud, is gone 100 ms
// into the sane input after it: the output is then what silence in its
// place would have given, and nothing in between is garbage.
TEST_P (HarshHostTest, AbsurdInputLeavesNothingBehind)
{
    constexpr int kBlock = 512;
    constexpr int kBadBlock = 10;
    constexpr double kRecoverySeconds = 0.1;
    const float levels[] = { 1.0e5f, 1.0e10f, 1.0e30f, std::numeric_limits<float>::max() };

    for (const double rate : { 22050.0, 44100.0, 96000.0 })
        for (const bool sync : { false, true })
        {
            const auto render = [&] (float badLevel)
            {
                auto instance = createInstance ({ { "PTN Sync", sync ? 1.0f : 0.0f }, { "INPUT Level", 1.0f } });
                MovingPlayHead head (rate);
                instance->setPlayHead (&head);
                instance->prepareToPlay (rate, kBlock);
                auto buffer = testSignal (kBlock * 40, rate);
                juce::Random random (5);
                for (int c = 0; c < 2; ++c)
                    for (int i = kBadBlock * kBlock; i < (kBadBlock + 1) * kBlock; ++i)
                        buffer.setSample (c, i, badLevel * (random.nextFloat() * 2.0f - 1.0f));
                renderInBlocks (*instance, buffer, kBlock, head);
                return buffer;
            };

            const auto silent = render (0.0f);
            for (const float level : levels)
            {
                SCOPED_TRACE (testing::Message() << level << " at " << rate << " Hz, sync " << sync);
                const auto bad = render (level);
                EXPECT_LT (largestMagnitude (bad), 10.0f);
                const int recovered = (kBadBlock + 1) * kBlock + static_cast<int> (kRecoverySeconds * rate);
                EXPECT_LT (differenceDb (bad, silent, recovered), -60.0);
            }
        }
}

// Values that are no numbers never reach a parameter or the saved state;
// values outside 0..1 are clamped.
TEST_P (HarshHostTest, JunkParameterValuesNeverReachTheState)
{
    // An LV2 host keeps the parameters in its own ports and saves those, junk
    // and all; the plug-in ignores a port that holds no finite number
    // (Lv2PortsTest).
    if (GetParam().isLv2)
        GTEST_SKIP() << "the host's own ports hold what it was given";
    constexpr float kGood = 0.3f;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float value, left;
    } values[] = { { "NaN", nan, kGood },
                   { "+inf", inf, kGood },
                   { "-inf", -inf, kGood },
                   { "1.5", 1.5f, 1.0f },
                   { "-0.2", -0.2f, 0.0f } };

    for (const bool notify : { false, true })
        for (const auto& v : values)
        {
            SCOPED_TRACE (testing::Message() << v.name << (notify ? " with" : " without") << " notification");
            auto instance = createInstance();
            ASSERT_NE (instance, nullptr);
            instance->prepareToPlay (44100.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (const auto& hosted : kHostedParameters)
                findParameter (*instance, hosted.name)->setValueNotifyingHost (kGood);
            buffer.clear();
            instance->processBlock (buffer, midi);
            for (const auto& hosted : kHostedParameters)
            {
                auto* parameter = findParameter (*instance, hosted.name);
                if (notify)
                    parameter->setValueNotifyingHost (v.value);
                else
                    parameter->setValue (v.value);
            }
            // LV2 delivers parameter changes with the next block.
            buffer.clear();
            instance->processBlock (buffer, midi);
            EXPECT_LT (largestMagnitude (buffer), 10.0f);

            juce::MemoryBlock state;
            instance->getStateInformation (state);
            auto reloaded = createInstance();
            ASSERT_NE (reloaded, nullptr);
            reloaded->prepareToPlay (44100.0, 512);
            reloaded->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            buffer.clear();
            reloaded->processBlock (buffer, midi);
            for (const auto& hosted : kHostedParameters)
            {
                auto* parameter = findParameter (*reloaded, hosted.name);
                EXPECT_EQ (parameter->getCurrentValueAsText(), parameter->getText (v.left, 64)) << hosted.name;
                EXPECT_TRUE (std::isfinite (parameter->getValue())) << hosted.name;
            }
        }
}

TEST_P (HarshHostTest, TextsThatAreNoNumbersConvertInsideTheRange)
{
    if (GetParam().isLv2)
        GTEST_SKIP() << "LV2 leaves turning texts into numbers to the host";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    for (const auto& hosted : kHostedParameters)
    {
        auto* parameter = findParameter (*instance, hosted.name);
        parameter->setValueNotifyingHost (0.3f);
        for (const char* text : { "nan", "-nan", "inf", "-inf", "1e999", "junk", "" })
        {
            const float value = parameter->getValueForText (text);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << hosted.name << ": '" << text << "' gives " << value;
        }
    }
}

// The reported tail covers the ring after the input stops, and is infinite
// where the ladder self-oscillates.
TEST_P (HarshHostTest, ReportedTailCoversTheRing)
{
    if (GetParam().isLv2)
        GTEST_SKIP() << "LV2 has no tail to report";

    constexpr double rate = 44100.0;
    const struct
    {
        float resonance;
        bool oscillates;
    } cases[] = { { 0.25f, false }, { 0.9f, false }, { 1.0f, true } };
    for (const auto& [resonance, oscillates] : cases)
    {
        SCOPED_TRACE (resonance);
        auto instance = createInstance ({ { "MAIN Resonance", resonance } });
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, 512);
        MovingPlayHead head (rate);
        const double tail = instance->getTailLengthSeconds();
        if (oscillates)
        {
            EXPECT_TRUE (std::isinf (tail));
            continue;
        }

        const int inputLength = static_cast<int> (rate);
        auto buffer = testSignal (inputLength + static_cast<int> (5.0 * rate), rate);
        for (int c = 0; c < 2; ++c)
            buffer.clear (c, inputLength, buffer.getNumSamples() - inputLength);
        renderInBlocks (*instance, buffer, 512, head);
        int last = inputLength;
        for (int c = 0; c < 2; ++c)
            for (int i = inputLength; i < buffer.getNumSamples(); ++i)
                if (std::abs (buffer.getSample (c, i)) > 1.0e-5f)
                    last = std::max (last, i);
        const double ring = (last - inputLength) / rate;
        EXPECT_GE (tail, ring);
        EXPECT_LT (tail, 5.0); // short enough for hosts to rest the track
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HarshHostTest, builtFormats(),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
