/*
 * Takes the audio processor through the calls a host makes: queries, bus layouts, preparing at
 * various rates, processing, reset and the reported tail. Tests that render set the parameters
 * first, then call prepareToPlay, then send blocks through the processor; one test leaves out or
 * undoes the preparation on purpose. The rate given to prepareToPlay decides the internal rate and
 * the latency, and several tests compare these with values worked out by hand or with a separately
 * prepared signal path.
 */
#include "dsp/OnePole.h"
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
    // Pure virtual in the JUCE interface, so it needs a body even though parameter changes do not
    // matter here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // JUCE sends this callback for other changes too, such as a new program, so only those
        // flagged as latency changes are counted.
        if (details.latencyChanged)
            ++notices;
    }

    int notices = 0;
};

// A disabled set adds no bus at all, so the layout has fewer buses than the processor, not a bus
// without channels.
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
    // An index outside the single program has to be ignored.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    // Latency is still 0 because nothing has been prepared; prepareToPlay at 44100 raises it to 4.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.valueTreeState().state.getType().toString(), "Talvorine");
    EXPECT_EQ (processor.valueTreeState().state.getProperty ("version").toString(), "1.1.0");

    // These two stop the test on failure, since getBus returns null for a missing bus and its
    // result is dereferenced below.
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
        // Accepted only if input and output have the same set and that set is mono or stereo.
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
        // The factor is the smallest whole number that brings the host rate to at least 44100:
        // 8000 needs 6, since five times gives only 40000. The engine doubles again at internal
        // rates up to 64000 and not from 88200 on. Latency goes with the engine's factor alone, 4
        // for 2 and 0 for 1, whatever the host factor is.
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
        // A new processor for each rate, so that no row can pass on the latency left by the row
        // before.
        TalvorineAudioProcessor processor;
        processor.prepareToPlay (c.hostRate, 512);
        EXPECT_EQ (processor.getInternalRate(), c.internalRate);
        EXPECT_EQ (processor.getLatencySamples(), c.latency);

        // The processor's rates and latency are those of its signal path.
        BlockDriver driver;
        // Prepared directly and without the processor, so a difference between the two shows up in
        // the comparison.
        driver.prepare (static_cast<float> (c.hostRate));
        EXPECT_EQ (driver.hostRate(), static_cast<float> (c.hostRate));
        EXPECT_EQ (driver.internalRate(), static_cast<float> (c.factor) * driver.hostRate());
        EXPECT_EQ (driver.internalRate(), c.internalRate);
        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_EQ (driver.filter().state (channel).ladderFactor, c.engineFactor);
        EXPECT_EQ (driver.latencySamples(), c.latency);
    }
}

TEST (ProcessorLifecycleTest, LatencyIsNotifiedOnlyWhenItChanges)
{
    TalvorineAudioProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    // The second number is the running total of notices. Going from 0 to 4 gives the first, 48000
    // keeps 4 and adds none, 96000 drops to 0 for the second, and the return to 44100 makes the
    // third.
    const std::pair<double, int> steps[] = { { 44100, 1 }, { 48000, 1 },  { 44100, 1 },
                                             { 96000, 2 }, { 192000, 2 }, { 44100, 3 } };
    for (const auto& [rate, expectedNotices] : steps)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (listener.notices, expectedNotices) << rate;
    }
    // The processor keeps a plain pointer, and the listener, declared later, is destroyed first.
    processor.removeListener (&listener);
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
                // The layout is set before any preparation, as a host would do it, and the buffer
                // below has to have the same channel count.
                ASSERT_TRUE (processor.setBusesLayout (layoutOf (set, set)));
                if (order == Order::released)
                {
                    // At 22050 the signal path runs at twice the host rate, so the released case
                    // has been through the resampling setup as well.
                    processor.prepareToPlay (22050, blockSize);
                    processor.releaseResources();
                }

                juce::AudioBuffer<float> buffer (channels, blockSize);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, std::sin (0.05f * static_cast<float> (i)));
                juce::MidiBuffer midi;
                // Normal, bypassed and normal again, to cover the switch in both directions. The
                // blocks are processed in place, so each call takes the previous call's output as
                // its input.
                processor.processBlock (buffer, midi);
                processor.processBlockBypassed (buffer, midi);
                processor.processBlock (buffer, midi);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            }
}

// What hosts call on stop and jumps: the ringing tail ends, the parameters
// and their glides stay.
TEST (ProcessorLifecycleTest, ResetEndsTheTailAndKeepsTheControls)
{
    TalvorineAudioProcessor processor;
    // At full resonance the filter sustains itself and the tail is infinite, so without a working
    // reset the ringing would still be heard in the silence below.
    setPlain (processor, ParameterIds::mainResonance, 1.0f);
    setPlain (processor, ParameterIds::mainFrequency, 0.3f);
    processor.prepareToPlay (44100.0, 512);
    // One second of a loud sine gives the filter plenty to ring with.
    renderInBlocks (processor, sineBuffer (2, 44100, 44100.0, 0.8f), 512);

    using Smoothed = TalvorineAudioProcessor::Smoothed;
    // Taken before the reset, so that the comparison shows whether the glide still heads for the
    // same value.
    const float frequencyTarget = processor.smoother (Smoothed::frequency).target();
    processor.reset();

    EXPECT_EQ (plainValue (processor, ParameterIds::mainResonance), 1.0f);
    EXPECT_EQ (processor.smoother (Smoothed::frequency).target(), frequencyTarget);
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    const auto output = renderInBlocks (processor, silence, 512);
    // Exactly zero, not merely quiet: state left over in a filter or delay would give small values
    // here.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (output.getMagnitude (c, 0, output.getNumSamples()), 0.0f);
}

TEST (ProcessorLifecycleTest, UnusableRatesKeepTheLastGoodPreparation)
{
    // The last two are finite and positive as doubles but lie outside the range of a float, in
    // which the signal path keeps its rate.
    const double badRates[] = {
        0.0,      -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        1.0e-300, 1.0e300
    };

    // The glides' coefficients show at which rate the stages were prepared.
    using Smoothed = TalvorineAudioProcessor::Smoothed;
    // The coefficient depends on the rate, so equality shows that the glides were prepared at that
    // rate and not just that the rate was stored.
    const auto glideCoefficientAt = [] (float rate) { return onePoleCoefficient (ParameterSmoother::kCutoffHz, rate); };
    for (const double bad : badRates)
    {
        SCOPED_TRACE (bad);
        // With no earlier preparation a bad rate falls back to 44100, including that rate's
        // latency of 4, so the processor is ready to run.
        TalvorineAudioProcessor fresh;
        fresh.prepareToPlay (bad, 512);
        EXPECT_EQ (fresh.getInternalRate(), 44100.0f);
        EXPECT_EQ (fresh.getLatencySamples(), 4);
        EXPECT_EQ (fresh.smoother (Smoothed::frequency).coefficient(), glideCoefficientAt (44100.0f));

        TalvorineAudioProcessor prepared;
        // A good rate comes first and has to survive the bad one. 96000 differs from the fallback
        // in rate, latency and coefficient, so a wrong fallback is visible in each.
        prepared.prepareToPlay (96000, 512);
        prepared.prepareToPlay (bad, 512);
        EXPECT_EQ (prepared.getInternalRate(), 96000.0f);
        EXPECT_EQ (prepared.getLatencySamples(), 0);
        EXPECT_EQ (prepared.smoother (Smoothed::frequency).coefficient(), glideCoefficientAt (96000.0f));
    }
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
        // Read after the preparation and before any audio, as a host may do.
        reported = processor.getTailLengthSeconds();

        const int inputLength = static_cast<int> (rate);
        // One second of noise and then six of silence. A longer ring would be cut off at six
        // seconds, so the settings in the table have to die away within that time.
        juce::AudioBuffer<float> buffer (2, inputLength + static_cast<int> (6.0 * rate));
        buffer.clear();
        // The fixed seed gives the same noise on each run.
        juce::Random random (17);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < inputLength; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        const auto output = renderInBlocks (processor, buffer, 512);

        // Starts at the end of the input, so an output that falls silent at once counts as 0
        // seconds. Otherwise the latest sample above the threshold on either channel counts:
        // sample 48510 at 44100 Hz gives 4410 / 44100 = 0.1 seconds.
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
        // The name serves the trace only; parameters not listed keep their defaults.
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
            // A ring of 0 would satisfy the next check whatever was reported, so the measurement
            // has to have found something first.
            EXPECT_GT (ring, 0.0);
            // The reported tail is an upper bound: it may be longer than the ring but not shorter,
            // or a host could cut off the sound.
            EXPECT_GE (reported, ring);
        }

    TalvorineAudioProcessor selfOscillating;
    setPlain (selfOscillating, ParameterIds::mainResonance, 1.0f);
    // With endless ringing no finite number would be right. The tail follows from the parameters,
    // so no preparation is needed.
    EXPECT_TRUE (std::isinf (selfOscillating.getTailLengthSeconds()));
}
