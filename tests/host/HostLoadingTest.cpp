// Loads the built VST3 and LV2 binaries through JUCE's hosting classes and
// checks what a DAW would see.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "../MessagePump.h"
#include "HostedFormats.h"
#include "support/HostedParameters.h"

#include <gtest/gtest.h>

namespace
{
// Compares a host's text with ours; LV2 hosts print numbers their own way.
::testing::AssertionResult textMatches (const juce::String& actual, const juce::String& expected, bool numbersByValue)
{
    // Only unsigned plain numbers may be compared by value. Expected "0.50" accepts a host's
    // "0.5", since both read as 0.5. An expected text with a minus sign, a unit or a word fails
    // this test and must match character for character.
    const bool numeric = expected.containsOnly ("0123456789.");
    if (actual == expected ||
        (numbersByValue && numeric && juce::approximatelyEqual (actual.getFloatValue(), expected.getFloatValue())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "host shows '" << actual << "', expected '" << expected << "'";
}

// Each TEST_P below runs once for every format that builtFormats() returns. The tests branch on
// GetParam().isLv2 where the two formats are expected to differ, so a new expectation has to hold
// for both or branch too.
class HostLoadingTest : public HostedFormatTest
{
protected:
    // Renders one silent block with no MIDI, for its side effects: it gives the plug-in a process
    // call in which to take pending changes and report back. The instance must already be prepared
    // for blocks of 512 samples.
    static void runOneBlock (juce::AudioPluginInstance& instance, int channels)
    {
        juce::AudioBuffer<float> buffer (channels, 512);
        // A new AudioBuffer's samples are uninitialised, so without this the plug-in would be fed
        // whatever the memory held.
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    // Shows the editor in a window of its own, as a DAW shows it.
    static std::unique_ptr<juce::DocumentWindow> showInWindow (juce::AudioProcessorEditor& editor)
    {
        auto window = std::make_unique<juce::DocumentWindow> ("Talvorine", juce::Colours::black,
                                                              juce::DocumentWindow::closeButton);
        // The window only borrows the editor and takes its size from it. The caller keeps
        // ownership and must call clearContentComponent before the editor is deleted.
        window->setContentNonOwned (&editor, true);
        window->setVisible (true);
        pumpMessages (100);
        return window;
    }
};
} // namespace

TEST_P (HostLoadingTest, DescribesThePlugIn)
{
    // Taken without a check, so the fixture must have filled descriptions before the body runs.
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Talvorine - Flux Crest");
    EXPECT_EQ (description.manufacturerName, "Vashel");
    EXPECT_FALSE (description.isInstrument);

    // The name is checked in the description and again on a live instance, since a host may show
    // either.
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Talvorine - Flux Crest");
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_P (HostLoadingTest, ShowsTheParametersInOrderWithDefaultTexts)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // The wrappers add their own bypass after our 24.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (kHostedParameters)) + 1);
    for (size_t i = 0; i < std::size (kHostedParameters); ++i)
    {
        const auto& expected = kHostedParameters[i];
        SCOPED_TRACE (expected.name);
        // Looked up by name rather than by index, because the position is only held to our order
        // for VST3, in the check below.
        const auto* parameter = findParameter (*instance, expected.name);
        ASSERT_NE (parameter, nullptr);
        if (! GetParam().isLv2)
        {
            EXPECT_EQ (parameter->getParameterIndex(), static_cast<int> (i));
        }
        EXPECT_TRUE (parameter->isAutomatable());
        // The default value's text is checked first, then the current value's: together they show
        // that a new instance starts at its defaults.
        EXPECT_TRUE (textMatches (parameter->getText (parameter->getDefaultValue(), 64), expected.defaultText,
                                  GetParam().isLv2));
        EXPECT_TRUE (
            textMatches (parameter->getText (parameter->getValue(), 64), expected.defaultText, GetParam().isLv2));
    }
}

TEST_P (HostLoadingTest, ReportsLatencyForTheRate)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // One instance goes through all three rates, from 4 samples down to 0 and back to 4, so a
    // latency left over from the previous rate would fail.
    const std::pair<double, int> cases[] = { { 44100.0, 4 }, { 96000.0, 0 }, { 48000.0, 4 } };
    for (const auto& [rate, latency] : cases)
    {
        instance->releaseResources();
        instance->prepareToPlay (rate, 512);
        // LV2 reports latency through an output port that the plug-in writes while it runs, so a
        // block has to pass before the value is read.
        runOneBlock (*instance, 2);
        EXPECT_EQ (instance->getLatencySamples(), latency) << rate;
    }
}

TEST_P (HostLoadingTest, AcceptsOnlyMatchingLayouts)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    // Builds a layout with exactly one input bus and one output bus.
    const auto layout = [] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    // An LV2 plug-in's ports are fixed when it is built; VST3 can switch to mono.
    EXPECT_EQ (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())), ! GetParam().isLv2);
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::create5point1())));
}

TEST_P (HostLoadingTest, StateSurvivesAReload)
{
    auto original = createInstance();
    ASSERT_NE (original, nullptr);
    // Values are normalised to 0..1. PTN Shape has steps of one sixth, so 5/6 stands for its plain
    // value 5.
    const std::pair<const char*, float> changes[] = {
        { "MAIN Frequency", 0.31f }, { "PTN Shape", 5.0f / 6.0f }, { "MAIN Spectral", 0.0f }, { "MAIN Drift", 0.77f }
    };
    // Prepared first, as hosts do: JUCE's LV2 host makes a new instance as it
    // prepares, with the port values it held before.
    original->prepareToPlay (44100.0, 512);
    for (const auto& [name, value] : changes)
        findParameter (*original, name)->setValueNotifyingHost (value);
    // LV2 delivers parameter changes and restored states with the next block.
    runOneBlock (*original, 2);

    juce::MemoryBlock state;
    // Must come after the block above: an LV2 state taken earlier would still lack the changes.
    original->getStateInformation (state);

    auto reloaded = createInstance();
    ASSERT_NE (reloaded, nullptr);
    reloaded->prepareToPlay (44100.0, 512);
    reloaded->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    runOneBlock (*reloaded, 2);
    for (const auto& [name, value] : changes)
    {
        // Two checks, because equal texts alone would also pass if both instances had ignored the
        // change. The comparison with the value set rules that out, and its tolerance of 0.001
        // forgives rounding but not a wrong step of PTN Shape, which would be off by about 0.167.
        auto* parameter = findParameter (*reloaded, name);
        EXPECT_EQ (parameter->getCurrentValueAsText(), findParameter (*original, name)->getCurrentValueAsText())
            << name;
        EXPECT_NEAR (parameter->getValue(), value, 0.001f) << name;
    }
}

TEST_P (HostLoadingTest, SurvivesRateAndBlockSizeChanges)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    // The same instance is used throughout, and both rate and block size go up and down between
    // setups, so buffers or coefficients kept from an earlier setup would have a chance to show.
    const std::pair<double, int> setups[] = { { 44100.0, 512 }, { 96000.0, 128 }, { 48000.0, 1000 }, { 22050.0, 64 } };
    for (const auto& [rate, blockSize] : setups)
    {
        SCOPED_TRACE (rate);
        instance->releaseResources();
        instance->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 20; ++b)
        {
            // Processing is in place, so the input is written anew for each block. The phase
            // counts on across blocks: with 512 samples, block 1 starts at 512, right after the
            // 511 that ended block 0, so the sine has no jump at the edges.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, std::sin (0.01f * static_cast<float> (b * blockSize + i)));
            instance->processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
        }
        // Below 88200 Hz the latency is 4 samples, from there on 0; of these setups only 96000 Hz
        // gives 0.
        EXPECT_EQ (instance->getLatencySamples(), rate < 88200.0 ? 4 : 0);
    }
}

TEST_P (HostLoadingTest, EditorOpensAndClosesRepeatedly)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->hasEditor());
    for (int i = 0; i < 10; ++i)
    {
        // createEditorIfNeeded hands back the active editor if the processor still has one. Each
        // pass must therefore finish with editorBeingDeleted, or the next would receive a pointer
        // to an editor already deleted.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        const auto window = showInWindow (*editor);
        EXPECT_GE (editor->getWidth(), 512);
        EXPECT_GE (editor->getHeight(), 216);
        // The order of closing matters: the window lets go of the editor, the processor forgets
        // it, and only then do the destructors run, the window's before the editor's because it
        // was declared later.
        window->clearContentComponent();
        instance->editorBeingDeleted (editor.get());
    }
}

// A host that resizes the editor's window: a VST3 host asks first and hears
// of the panel's shape; an LV2 host's size is taken as it is, and the editor
// fits the panel into it.
TEST_P (HostLoadingTest, EditorTakesTheSizesAHostGivesIt)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const auto window = showInWindow (*editor);

    // Wider and taller than the panel, and the panel's shape for each.
    const struct
    {
        // The panel's shape is 1024 by 432. In the first case the height limits it: 466 * 1024 /
        // 432 = 1104.6, so 1105 wide. In the second the width does: 1100 * 432 / 1024 = 464.06, so
        // 464 high.
        int width, height, panelWidth, panelHeight;
    } cases[] = { { 1500, 466, 1105, 466 }, { 1100, 666, 1100, 464 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        editor->setSize (c.width, c.height);
        // The size may be corrected in answer to messages, so they get time to run before the
        // bounds are read.
        pumpMessages (100);
        const auto expected = GetParam().isLv2 ? juce::Rectangle<int> (c.width, c.height)
                                               : juce::Rectangle<int> (c.panelWidth, c.panelHeight);
        EXPECT_EQ (editor->getLocalBounds(), expected);
    }
    window->clearContentComponent();
    instance->editorBeingDeleted (editor.get());
}

// A bypassed plug-in stays in time with the latency it reports, so that the
// host's compensation holds whether it is bypassed or not.
TEST_P (HostLoadingTest, BypassedOutputIsTheInputDelayedByTheLatency)
{
    if (GetParam().isLv2)
        GTEST_SKIP() << "JUCE's LV2 host passes bypassed audio through itself";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        instance->releaseResources();
        instance->prepareToPlay (rate, 256);
        const int latency = instance->getLatencySamples();
        // The latency is pinned here because the comparison below uses it as the expected delay: a
        // wrong report matched by an equally wrong delay would otherwise pass. With 4, the output
        // must be four zeros and then the input from sample 0, bit for bit; with 0 it is the input
        // itself.
        EXPECT_EQ (latency, rate < 88200.0 ? 4 : 0);

        juce::AudioBuffer<float> input (2, 256 * 8);
        // Noise makes a shift by even one sample visible, and the fixed seed gives the same input
        // on every run.
        juce::Random random (11);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);

        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += 256)
        {
            // Refers to output's own memory, so each call writes its result there. Eight blocks
            // make the delay carry samples across block edges.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 256);
            instance->processBlockBypassed (block, midi);
        }
        // Bypassed from the first block after preparing: nothing to fade out of.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), i < latency ? 0.0f : input.getSample (c, i - latency))
                    << c << ", " << i;
    }
}

// The formats add nothing to the sound: a loaded binary renders exactly what
// the plug-in's own code renders in process (the command-line renderer) for
// the same settings, input and block size.
TEST_P (HostLoadingTest, RendersLikeTheProcessorItself)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 480;
    const juce::File folder = juce::File::createTempFile ("talvorine-render-compare");
    folder.createDirectory();
    const auto inputFile = folder.getChildFile ("input.wav");
    const auto referenceFile = folder.getChildFile ("reference.wav");

    juce::AudioBuffer<float> input (2, static_cast<int> (rate));
    juce::Random random (9);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (
                c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f) + 0.4f * std::sin (0.003f * static_cast<float> (i)));
    {
        // The braces end the writer's life before the renderer starts: its destructor completes
        // the WAV file. At 32 bits JUCE stores floats, so the renderer reads the very samples that
        // the hosted instance gets, which the exact comparison at the end needs.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (inputFile.createOutputStream().release(), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
    }

    // Name, plain value and the normalised value a host would send.
    const struct
    {
        // The renderer takes the id and the plain value, the host the name and the normalised
        // value. Both must describe the same setting: TONE Slope's 3.0 is the top of its range and
        // so 1.0, PTN Shape's 4 is 4/6.
        const char* id;
        const char* name;
        double plain, normalised;
    } settings[] = { { "MAINResonance", "MAIN Resonance", 0.8, 0.8 },
                     { "TONESlope", "TONE Slope", 3.0, 1.0 },
                     { "PTNShape", "PTN Shape", 4.0, 4.0 / 6.0 },
                     { "Drift", "MAIN Drift", 0.5, 0.5 },
                     { "ENVSens", "ENV Sens", 0.4, 0.4 } };

    juce::StringArray command{ TALVORINE_RENDER, inputFile.getFullPathName(),
                               "--output",       referenceFile.getFullPathName(),
                               "--block",        juce::String (blockSize) };
    // Adds a pair of arguments for each setting, such as --param and MAINResonance=0.8.
    for (const auto& s : settings)
        command.addArray ({ "--param", juce::String (s.id) + "=" + juce::String (s.plain) });
    juce::ChildProcess renderer;
    ASSERT_TRUE (renderer.start (command));
    // Reads until the renderer closes its output, so the exit code is asked for after its work is
    // done, and the text can explain a failure.
    const auto rendererOutput = renderer.readAllProcessOutput();
    ASSERT_EQ (renderer.getExitCode(), 0u) << rendererOutput;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (referenceFile));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> reference (2, input.getNumSamples());
    reader->read (&reference, 0, reference.getNumSamples(), 0, true, true);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rate, blockSize);
    // Set after preparing, as in StateSurvivesAReload, and before the first block, so the whole
    // render uses these settings.
    for (const auto& s : settings)
        findParameter (*instance, s.name)->setValueNotifyingHost (static_cast<float> (s.normalised));
    auto hosted = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < hosted.getNumSamples(); start += blockSize)
    {
        // 44100 samples make 91 blocks of 480 and a last one of 420, which std::min cuts to fit.
        juce::AudioBuffer<float> block (hosted.getArrayOfWritePointers(), 2, start,
                                        std::min (blockSize, hosted.getNumSamples() - start));
        instance->processBlock (block, midi);
    }

    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < hosted.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (hosted.getSample (c, i) - reference.getSample (c, i)));
    // No tolerance: a single differing sample fails.
    EXPECT_EQ (largest, 0.0f);
    // Guards against an empty success, since two silent renders would also be equal.
    EXPECT_GT (reference.getRMSLevel (0, 0, reference.getNumSamples()), 0.01f);
    folder.deleteRecursively();
}

// The format's name becomes the suffix of each test's name, so it has to be unique and made of
// characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P (Formats, HostLoadingTest, builtFormats(),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
