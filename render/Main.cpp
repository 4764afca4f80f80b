// Command-line front end of the plug-in: runs the real processor outside a
// host, over a WAV file or a built-in loop, and writes the result.

#include "DemoLoop.h"
#include "FactoryPresets.h"
#include "RenderOptions.h"
#include "processor/TalvorineAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// Progress is shown for inputs longer than this.
constexpr double kProgressThresholdSeconds = 30.0;

// Reads the code from its highest byte down: 0x41424344 gives "ABCD".
juce::String fourCharCode (int code)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text << static_cast<char> ((code >> shift) & 0xff);
    return text;
}

void printInfo (TalvorineAudioProcessor& processor)
{
    std::cout << "Plug-in        " << processor.getName() << "\n"
              << "Maker          " << JucePlugin_Manufacturer << " (" << fourCharCode (JucePlugin_ManufacturerCode)
              << ")\n"
              << "Plug-in code   " << fourCharCode (JucePlugin_PluginCode) << "\n"
              << "Version        " << JucePlugin_VersionString << "\n"
              << "LV2 URI        " << JucePlugin_LV2URI << "\n";

    const auto& parameters = processor.getParameters();
    std::cout << "\n" << parameters.size() << " parameters (index, identifier, name, default):\n";
    for (const auto* parameter : parameters)
    {
        // Only ranged parameters carry an identifier; another kind is still listed, with that
        // column blank.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String();
        std::cout << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 3) << "  "
                  << id.paddedRight (' ', 14) << parameter->getName (64).paddedRight (' ', 16)
                  << parameter->getText (parameter->getDefaultValue(), 64) << "\n";
    }

    std::cout << "\nLatency:\n";
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        // The latency is settled by prepareToPlay, so each rate needs its own call. The processor
        // is left prepared for the last rate.
        processor.prepareToPlay (rate, 512);
        std::cout << "  at " << rate << " Hz: " << processor.getLatencySamples() << " samples\n";
    }
}

// Checks a plain value against the parameter's range and grid; sets it.
juce::String applyParameter (TalvorineAudioProcessor& processor, const juce::String& id, double plain)
{
    // An empty string means success, here and in the other helpers that return an error text.
    auto* parameter = processor.valueTreeState().getParameter (id);
    if (parameter == nullptr)
        return "unknown parameter '" + id + "' (see --info for the identifiers)";

    const auto& range = parameter->getNormalisableRange();
    // Out of range is an error here, unlike in setStateInformation, which moves the value to the
    // nearest end.
    if (plain < range.start || plain > range.end)
        return "value " + juce::String (plain) + " is out of range for " + id + " (" + juce::String (range.start) +
               " to " + juce::String (range.end) + ")";

    // Whatever is not a float parameter counts as discrete: for such a one 2 passes and 2.5 is
    // refused.
    const bool discrete = dynamic_cast<juce::AudioParameterFloat*> (parameter) == nullptr;
    if (discrete && std::floor (plain) < plain)
        return id + " takes a whole number (an item index), not " + juce::String (plain);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain)));
    return {};
}

// A host play head that moves on with every block.
struct RenderPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (beats);
        info.setTimeInSamples (samples);
        return info;
    }

    void advance (int numSamples, double sampleRate)
    {
        // Samples count on even when the transport is stopped, while beats move only when it
        // plays. At 120 bpm and 48000 Hz, a block of 480 samples adds 480 / 48000 * 120 / 60 =
        // 0.02 beats.
        samples += numSamples;
        if (playing)
            beats += numSamples / sampleRate * bpm / 60.0;
    }

    double bpm = 120.0;
    bool playing = false;
    double beats = 0.0;
    juce::int64 samples = 0;
};

// Where the audio comes from: a file read block by block, or the demo loop.
struct AudioSource
{
    double sampleRate = 44100.0;
    // The default suits the demo loop, which has two channels; openSource overwrites it for a
    // file.
    int fileChannels = 2;
    juce::int64 length = 0;
    // Null means that read takes its samples from `demo`.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> demo;

    // `block` must already hold numSamples samples, and for the demo position + numSamples must
    // not pass its length, as copyFrom does not pad.
    void read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples, bool mono) const
    {
        juce::AudioBuffer<float> stereo (2, numSamples);
        if (reader != nullptr)
            reader->read (&stereo, 0, numSamples, position, true, true);
        else
            for (int c = 0; c < 2; ++c)
                stereo.copyFrom (c, 0, demo, c, static_cast<int> (position), numSamples);

        if (mono)
        {
            // Mono output is the mean of the first two channels, so 0.6 and 0.2 give 0.4. A file
            // with one channel is copied at full level, since halving it without a second channel
            // would make it quieter.
            block.copyFrom (0, 0, stereo, 0, 0, numSamples);
            if (fileChannels > 1)
            {
                block.addFrom (0, 0, stereo, 1, 0, numSamples);
                block.applyGain (0, 0, numSamples, 0.5f);
            }
        }
        else
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, stereo, c, 0, numSamples);
    }
};

juce::String openSource (const RenderOptions& options, AudioSource& source)
{
    // A default-constructed File stands for no input file and selects the demo loop, which is the
    // only source that takes its rate from the options.
    if (options.input == juce::File())
    {
        source.sampleRate = options.sampleRate.value_or (44100.0);
        source.demo = makeDemoLoop (source.sampleRate, options.tempo, options.demoSeconds);
        source.length = source.demo.getNumSamples();
        return {};
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over a raw pointer that the caller owns. The reader goes on working
    // after `formats` is gone.
    source.reader.reset (formats.createReaderFor (options.input));
    if (source.reader == nullptr)
        return "cannot read '" + options.input.getFullPathName() + "' as audio (WAV or AIFF)";

    source.sampleRate = source.reader->sampleRate;
    source.fileChannels = static_cast<int> (source.reader->numChannels);
    source.length = source.reader->lengthInSamples;
    if (source.sampleRate < 8000.0 || source.sampleRate > 384000.0)
        return "the input's sample rate " + juce::String (source.sampleRate) + " Hz is outside 8000 to 384000 Hz";
    // Nothing here resamples, so a rate that differs from the file's is refused; one that agrees
    // with it is let through.
    if (options.sampleRate && ! juce::approximatelyEqual (*options.sampleRate, source.sampleRate))
        return "--rate applies to the built-in loop; the input file runs at its own rate";
    return {};
}

// Returns the exit status, so that callers can report and leave in one statement. Status 1 is a
// failed job; main returns 2 for arguments it cannot parse.
int fail (const juce::String& message)
{
    std::cerr << "talvorine-render: " << message << "\n";
    return 1;
}

// The compiled-in presets, checked against the processor's parameters.
juce::String loadFactoryPresets (TalvorineAudioProcessor& processor, std::vector<FactoryPreset>& presets)
{
    const auto error = parseFactoryPresets (builtInFactoryPresetSource(), processor.valueTreeState(), presets);
    return error.isEmpty() ? juce::String() : "the built-in presets are damaged: " + error;
}

int listPresets()
{
    // Needed just for its parameters, which the presets are checked against; no audio runs through
    // it.
    TalvorineAudioProcessor processor;
    std::vector<FactoryPreset> presets;
    if (const auto error = loadFactoryPresets (processor, presets); error.isNotEmpty())
        return fail (error);
    for (const auto& preset : presets)
        std::cout << preset.name.paddedRight (' ', 20) << preset.notes << "\n";
    return 0;
}

juce::String applyPreset (TalvorineAudioProcessor& processor, const juce::String& name)
{
    std::vector<FactoryPreset> presets;
    if (const auto error = loadFactoryPresets (processor, presets); error.isNotEmpty())
        return error;
    // Points into the local `presets`, so it has to be applied before this function returns.
    const auto* preset = findFactoryPreset (presets, name);
    if (preset == nullptr)
        return "unknown preset '" + name + "' (see --list-presets for the names)";
    applyFactoryPreset (processor.valueTreeState(), *preset);
    return {};
}

int render (const RenderOptions& options)
{
    TalvorineAudioProcessor processor;
    if (options.presetName.isNotEmpty())
        if (const auto error = applyPreset (processor, options.presetName); error.isNotEmpty())
            return fail (error);
    // Comes after the preset, so that single values given on the command line override the
    // preset's.
    for (const auto& [id, value] : options.parameterValues)
        if (const auto error = applyParameter (processor, id, value); error.isNotEmpty())
            return fail (error);

    AudioSource source;
    if (const auto error = openSource (options, source); error.isNotEmpty())
        return fail (error);

    // A file with one channel makes the output mono even without the option.
    const bool mono = options.mono || source.fileChannels == 1;
    const int channels = mono ? 1 : 2;
    const auto layout = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // The layout has to be in place before prepareToPlay and the first block, because the
    // processor takes its channel counts from it.
    processor.setBusesLayout ({ { layout }, { layout } });

    // Written next to the target and renamed at the end, so that a failed
    // render leaves no partial file behind.
    juce::TemporaryFile temporary (options.output);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
        return fail ("cannot write '" + options.output.getFullPathName() + "'");

    // At 32 bits JUCE's WAV writer stores floating-point samples, so peaks beyond full scale are
    // kept and not clipped. It takes over the stream only when it succeeds; on failure `stream`
    // still owns and closes it.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), source.sampleRate, static_cast<unsigned int> (channels), 32, {}, 0));
    if (writer == nullptr)
        return fail ("cannot create a WAV writer for '" + options.output.getFullPathName() + "'");
    stream.release(); // the writer owns it now

    RenderPlayHead playHead;
    playHead.bpm = options.tempo;
    playHead.playing = options.playing;
    playHead.beats = options.startBeats;
    // The processor keeps this pointer without owning it, so playHead must outlive the blocks; it
    // is taken back out after the loop.
    processor.setPlayHead (&playHead);
    // Must come before prepareToPlay, which is when the choice takes effect.
    processor.setAvxAllowed (! options.sse2);
    processor.prepareToPlay (source.sampleRate, options.blockSize);

    const bool showProgress = static_cast<double> (source.length) / source.sampleRate > kProgressThresholdSeconds;
    int lastTenth = 0;
    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::MidiBuffer midi;

    // A source of 1000 samples in blocks of 512 runs as 512 and then 488. Exactly source.length
    // samples are written: the plug-in's latency stays in at the start, and nothing is rendered
    // past the input's end.
    for (juce::int64 position = 0; position < source.length;)
    {
        const auto numSamples = static_cast<int> (std::min<juce::int64> (options.blockSize, source.length - position));
        // The last argument keeps the memory already allocated when the final block is shorter.
        block.setSize (channels, numSamples, false, false, true);
        source.read (block, position, numSamples, mono);
        processor.processBlock (block, midi);
        if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
            return fail ("writing '" + options.output.getFullPathName() + "' failed");

        // Moves on only after the block is processed, so that the play head shows the position of
        // the block's first sample.
        playHead.advance (numSamples, source.sampleRate);
        position += numSamples;

        // Whole-number division, with position already moved on: 1000000 of 4000000 samples gives
        // 2, shown as 20 %, and the last block gives 10. The length cannot be zero inside the
        // loop.
        const auto tenth = static_cast<int> (10 * position / source.length);
        if (showProgress && tenth > lastTenth)
        {
            // Progress goes to the error stream, which leaves standard output with just the
            // closing summary.
            std::cerr << "\r" << tenth * 10 << " %" << std::flush;
            lastTenth = tenth;
        }
    }
    if (showProgress)
        std::cerr << "\n";

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    // Destroying the writer completes the WAV header and closes the file. This has to happen
    // before the temporary file replaces the target, or an unfinished file would be moved.
    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot move the result to '" + options.output.getFullPathName() + "'");

    std::cout << "Rendered " << static_cast<double> (source.length) / source.sampleRate << " s at " << source.sampleRate
              << " Hz, " << (mono ? "mono" : "stereo") << ", blocks of " << options.blockSize << " to "
              << options.output.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's message manager, which the parameter tree's timer needs. Declared first so
    // that it is destroyed last, after every processor made below.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    // Starts at 1 to skip the program's name. fromUTF8 keeps file names with non-ASCII characters
    // intact.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (const auto error = parseRenderOptions (arguments, options); error.isNotEmpty())
    {
        std::cerr << "talvorine-render: " << error << "\n\n" << kRenderUsage;
        return 2;
    }

    // The order decides when several modes are asked for at once: help comes before the preset
    // list, the list before the information, and rendering happens only when none of them is set.
    if (options.showHelp)
    {
        std::cout << kRenderUsage;
        return 0;
    }

    if (options.listPresets)
        return listPresets();

    if (options.showInfo)
    {
        TalvorineAudioProcessor processor;
        printInfo (processor);
        return 0;
    }

    return render (options);
}
