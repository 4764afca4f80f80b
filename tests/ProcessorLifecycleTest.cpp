#include "dsp/OnePole.h"
#include "processor/ProcessorProbe.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
struct LatencyListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++notices;
    }

    int notices = 0;
};

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    if (! in.isDisabled())
        layout.inputBuses.add (in);
    if (! out.isDisabled())
        layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorLifecycleTest, FreshProcessorAnswersTheHostQueries)
{
    TalvorineAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Talvorine - Flux Crest");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // The ring at the default resonance is short and finite.
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0);
    EXPECT_LT (processor.getTailLengthSeconds(), 1.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.valueTreeState().state.getType().toString(), "Talvorine");
    EXPECT_EQ (processor.valueTreeState().state.getProperty ("version").toString(), "1.1.0");

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorLifecycleTest, OnlyMatchingMonoOrStereoLayoutsAreAccepted)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    TalvorineAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted);
    }
}

TEST (ProcessorLifecycleTest, RatesFactorsAndLatencyFollowTheHostRate)
{
    const struct
    {
        double hostRate;
        int factor;
        float internalRate;
        std::uint64_t engineFactor;
        int latency;
    } cases[] = {
        { 8000, 6, 48000, 2, 4 },  { 11025, 4, 44100, 2, 4 },   { 16000, 3, 48000, 2, 4 },   { 22050, 2, 44100, 2, 4 },
        { 32000, 2, 64000, 2, 4 }, { 44100, 1, 44100, 2, 4 },   { 48000, 1, 48000, 2, 4 },   { 88200, 1, 88200, 1, 0 },
        { 96000, 1, 96000, 1, 0 }, { 192000, 1, 192000, 1, 0 }, { 384000, 1, 384000, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (c.hostRate, 512);
        EXPECT_EQ (probe (processor).hostSampleRate(), static_cast<float> (c.hostRate));
        EXPECT_EQ (probe (processor).internalRateFactor(), c.factor);
        EXPECT_EQ (processor.getInternalRate(), c.internalRate);
        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_EQ (probe (processor).stereoFilter().state (channel).ladderFactor, c.engineFactor);
        EXPECT_EQ (processor.getLatencySamples(), c.latency);
    }
}

TEST (ProcessorLifecycleTest, LatencyIsNotifiedOnlyWhenItChanges)
{
    TalvorineAudioProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    const std::pair<double, int> steps[] = { { 44100, 1 }, { 48000, 1 },  { 44100, 1 },
                                             { 96000, 2 }, { 192000, 2 }, { 44100, 3 } };
    for (const auto& [rate, expectedNotices] : steps)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (listener.notices, expectedNotices) << rate;
    }
    processor.removeListener (&listener);
}

TEST (ProcessorLifecycleTest, PreparationComputesEveryCoefficient)
{
    const struct
    {
        double rate;
        float level, dc, patternOutput;
    } cases[] = { { 44100, 0.002845f, 0.001139f, 0.028093f }, { 96000, 0.001308f, 0.000523f, 0.013005f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (c.rate, 512);
        const float internalRate = processor.getInternalRate();

        for (const auto& follower : probe (processor).levelFollowers())
            EXPECT_NEAR (follower.coefficient(), c.level, 0.0000005f);
        EXPECT_NEAR (probe (processor).dcBlocker().coefficient(), c.dc, 0.0000005f);
        EXPECT_NEAR (probe (processor).patternModulator().outputSmoothingCoefficient(), c.patternOutput, 0.0000005f);
        EXPECT_EQ (probe (processor).patternModulator().inverseRate(), 1.0f / internalRate);
        using Smoothed = TalvorineAudioProcessor::Smoothed;
        const float smootherCoefficient = onePoleCoefficient (ParameterSmoother::kCutoffHz, internalRate);
        EXPECT_EQ (processor.smoother (Smoothed::ptnSpeed).coefficient(), smootherCoefficient);
        EXPECT_EQ (processor.smoother (Smoothed::driftScale).coefficient(), smootherCoefficient);

        const auto& envelope = probe (processor).envelopeFollower();
        EXPECT_EQ (envelope.inputGain(), 16.0f);
        EXPECT_EQ (envelope.ceiling(), 0.5011872f);
        EXPECT_EQ (envelope.inverseRate(), 1.0f / internalRate);
        EXPECT_EQ (envelope.postGain().target(), 2.0f);
        EXPECT_TRUE (envelope.postGain().isGliding());

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto& filterState = probe (processor).stereoFilter().state (channel);
            EXPECT_EQ (filterState.feedback.coefficient(),
                       onePoleCoefficient (ParameterSmoother::kCutoffHz, filterState.ladderRate));
        }
    }
}

TEST (ProcessorLifecycleTest, ConstructedStateDoesNotMoveBeforePreparation)
{
    TalvorineAudioProcessor processor;
    EXPECT_EQ (probe (processor).internalRateFactor(), 1);
    EXPECT_EQ (probe (processor).hostSampleRate(), 44100.0f);
    EXPECT_EQ (probe (processor).lastTempo(), 0.0f);
    EXPECT_EQ (probe (processor).envelopeFollower().inputGain(), 1.0f);
    EXPECT_EQ (probe (processor).envelopeFollower().ceiling(), 1.0f);
    EXPECT_EQ (probe (processor).patternModulator().output1Pattern().size(), 2u);
    EXPECT_EQ (probe (processor).dcBlocker().coefficient(), 0.0f);
    for (const auto& follower : probe (processor).levelFollowers())
        EXPECT_EQ (follower.coefficient(), 0.0f);
    for (size_t channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (probe (processor).stereoFilter().state (channel).ladderFactor, 1u);
        EXPECT_TRUE (probe (processor).stereoFilter().state (channel).interpolator.sections.empty());
    }
    for (const auto& reading : probe (processor).meterReadings())
        EXPECT_EQ (reading.load(), 0.0f);
}

TEST (ProcessorLifecycleTest, ProcessingOutOfOrderStaysInsideItsBuffers)
{
    // Hosts that process before preparing, or after releasing: the output
    // is finite and nothing reads outside a buffer (the sanitizer build
    // checks the latter).
    enum class Order
    {
        neverPrepared,
        released
    };
    for (const auto order : { Order::neverPrepared, Order::released })
        for (const int channels : { 1, 2 })
            for (const int blockSize : { 1, 512, 3000 })
            {
                SCOPED_TRACE (testing::Message() << static_cast<int> (order) << " " << channels << " " << blockSize);
                TalvorineAudioProcessor processor;
                const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
                ASSERT_TRUE (processor.setBusesLayout (layoutOf (set, set)));
                if (order == Order::released)
                {
                    processor.prepareToPlay (22050, blockSize);
                    processor.releaseResources();
                }

                juce::AudioBuffer<float> buffer (channels, blockSize);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, std::sin (0.05f * static_cast<float> (i)));
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                processor.processBlockBypassed (buffer, midi);
                processor.processBlock (buffer, midi);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            }
}

TEST (ProcessorLifecycleTest, RepreparingKeepsRunningStateButResetsTheEnvelope)
{
    TalvorineAudioProcessor processor;
    processor.prepareToPlay (44100, 512);
    probe (processor).patternModulator().setPhaseForTesting (12.5);
    probe (processor).patternModulator().setOutputSmoothingStateForTesting ({ 0.25f, 0.5f });
    probe (processor).dcBlocker().setStateForTesting (0, 0.1f);
    probe (processor).dcBlocker().setStateForTesting (1, -0.1f);
    probe (processor).levelFollowers()[3].setState (0.3f);
    probe (processor).lastTempo() = 128.0f;
    probe (processor).meterReadings()[2].store (0.4f);
    probe (processor).envelopeFollower().setStateForTesting (0.9f);
    probe (processor).stereoFilter().stateForTesting (0).stages = { 0.1f, 0.2f, 0.3f, 0.4f };

    processor.releaseResources();
    processor.prepareToPlay (48000, 256);

    EXPECT_EQ (probe (processor).patternModulator().phase(), 12.5);
    EXPECT_EQ (probe (processor).patternModulator().outputSmoothingState()[1], 0.5f);
    EXPECT_EQ (probe (processor).dcBlocker().state (0), 0.1f);
    EXPECT_EQ (probe (processor).levelFollowers()[3].state(), 0.3f);
    EXPECT_EQ (probe (processor).lastTempo(), 128.0f);
    EXPECT_EQ (probe (processor).meterReadings()[2].load(), 0.4f);
    EXPECT_EQ (probe (processor).envelopeFollower().state(), 0.0f);
    EXPECT_EQ (probe (processor).stereoFilter().state (0).stages[3], 0.0f);
}

TEST (ProcessorLifecycleTest, UnusableRatesKeepTheLastGoodPreparation)
{
    const double badRates[] = {
        0.0,      -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        1.0e-300, 1.0e300
    };

    for (const double bad : badRates)
    {
        SCOPED_TRACE (bad);
        TalvorineAudioProcessor fresh;
        fresh.prepareToPlay (bad, 512);
        EXPECT_EQ (probe (fresh).hostSampleRate(), 44100.0f);
        EXPECT_EQ (fresh.getInternalRate(), 44100.0f);
        EXPECT_EQ (fresh.getLatencySamples(), 4);
        EXPECT_GT (probe (fresh).levelFollowers()[0].coefficient(), 0.0f);

        TalvorineAudioProcessor prepared;
        prepared.prepareToPlay (96000, 512);
        prepared.prepareToPlay (bad, 512);
        EXPECT_EQ (probe (prepared).hostSampleRate(), 96000.0f);
        EXPECT_EQ (prepared.getLatencySamples(), 0);
        EXPECT_NEAR (probe (prepared).dcBlocker().coefficient(), 0.000523f, 0.0000005f);
    }
}

TEST (ProcessorLifecycleTest, StepPatternTableHoldsTheThirteenRhythms)
{
    TalvorineAudioProcessor processor;
    const size_t lengths[] = { 2, 2, 3, 4, 4, 5, 5, 7, 8, 16, 21, 48, 48 };
    const float pattern8[] = { 1, 0, 1, 0, 1, 1, 0 };

    ASSERT_EQ (probe (processor).patternTable().size(), std::size (lengths));
    for (size_t p = 0; p < std::size (lengths); ++p)
    {
        EXPECT_EQ (probe (processor).patternTable()[p].size(), lengths[p]) << "pattern " << p + 1;
        for (const float step : probe (processor).patternTable()[p])
            EXPECT_TRUE (step == 0.0f || step == 1.0f);
    }
    EXPECT_TRUE (std::equal (std::begin (pattern8), std::end (pattern8), probe (processor).patternTable()[7].begin()));
}

TEST (ProcessorLifecycleTest, ReportedTailCoversTheRingAfterTheInputStops)
{
    // Seconds after the last input sample until the output stays below
    // -100 dBFS, for loud noise into the given settings.
    const auto measureRing =
        [] (const std::vector<std::pair<const char*, float>>& settings, double rate, double& reported)
    {
        TalvorineAudioProcessor processor;
        for (const auto& [id, plain] : settings)
            setPlain (processor, id, plain);
        processor.prepareToPlay (rate, 512);
        reported = processor.getTailLengthSeconds();

        const int inputLength = static_cast<int> (rate);
        juce::AudioBuffer<float> buffer (2, inputLength + static_cast<int> (6.0 * rate));
        buffer.clear();
        juce::Random random (17);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < inputLength; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        const auto output = renderInBlocks (processor, buffer, 512);

        int last = inputLength;
        for (int c = 0; c < 2; ++c)
            for (int i = inputLength; i < output.getNumSamples(); ++i)
                if (std::abs (output.getSample (c, i)) > 1.0e-5f)
                    last = std::max (last, i);
        return static_cast<double> (last - inputLength) / rate;
    };

    namespace id = ParameterIds;
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    } cases[] = {
        { "defaults", {} },
        { "no resonance", { { id::mainResonance, 0.0f } } },
        { "resonance 0.6", { { id::mainResonance, 0.6f } } },
        { "resonance 0.9", { { id::mainResonance, 0.9f } } },
        { "resonance 0.9, low and steady",
          { { id::mainResonance, 0.9f }, { id::mainFrequency, 0.3f }, { id::modPtn, 0.0f }, { id::modEnv, 0.0f } } },
        { "high-pass, loud",
          { { id::mainResonance, 0.5f },
            { id::toneColor, 1.0f },
            { id::inputLevel, 1.0f },
            { id::outputLevel, 1.0f } } },
        { "low-pass 24 dB/oct, spectral off",
          { { id::mainResonance, 0.8f }, { id::toneColor, 0.0f }, { id::toneSlope, 3.0f }, { id::harmonic, 0.0f } } },
    };

    for (const double rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << rate << " Hz");
            double reported = 0.0;
            const double ring = measureRing (c.settings, rate, reported);
            EXPECT_GT (ring, 0.0);
            EXPECT_GE (reported, ring);
        }

    TalvorineAudioProcessor selfOscillating;
    setPlain (selfOscillating, ParameterIds::mainResonance, 1.0f);
    EXPECT_TRUE (std::isinf (selfOscillating.getTailLengthSeconds()));
}
