// Loads the built VST3 or LV2 through JUCE's hosting classes, as a DAW does,
// and times its audio callback in stereo and in mono against JUCE's stock
// chain with the same channel count, the two taking turns block by block on
// the same noise at 44.1 kHz with 512-sample blocks. The plug-in runs the
// busy settings of talvorine-bench: resonance 1, a 24 dB/oct low-pass, the
// pattern moving the cutoff. With --instances N it measures memory instead:
// how much the resident set grows per instance while N more instances are
// created and prepared, after a first one has loaded the libraries. With
// --silence it times an instance at the default settings on silence against
// one at the busy settings on the noise, the same way, in stereo.
//
//   talvorine-host-bench [--seconds S] [--lv2] [--instances N | --silence]

#include "bench/Clocks.h"
#include "bench/ReferenceChain.h"
#include "support/HostedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlockSize = 512;
constexpr double kWarmUpSeconds = 1.0;

struct Totals
{
    double wallSeconds = 0.0, cycles = 0.0;
};

// Times one call, adding its wall-clock time and its cycles.
template <typename Call> void timed (Totals& totals, Call call)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cyclesStart = timeStampCounter();
    call();
    totals.cycles += static_cast<double> (timeStampCounter() - cyclesStart);
    totals.wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
}

enum class Settings
{
    standard,
    busy
};

// An instance with the settings and the channel count, or none where the
// format's ports are fixed to another (an LV2's are stereo).
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format,
                                                 const juce::PluginDescription& description, int channels,
                                                 Settings settings = Settings::busy)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, kRate, kBlockSize, error);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "cannot load the plug-in: %s\n", error.toRawUTF8());
        std::exit (1);
    }
    const auto set = channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    if (! instance->setBusesLayout ({ { set }, { set } }))
        return nullptr;
    // Normalised values: the largest resonance, the 24 dB/oct slope, the
    // low-pass colour, the whole pattern on the cutoff.
    if (settings == Settings::busy)
        for (const auto& [name, value] : { std::pair{ "MAIN Resonance", 1.0f }, std::pair{ "TONE Slope", 1.0f },
                                           std::pair{ "TONE Color", 0.0f }, std::pair{ "MOD Pattern", 1.0f } })
            if (auto* parameter = findParameter (*instance, name))
                parameter->setValueNotifyingHost (value);
    instance->prepareToPlay (kRate, kBlockSize);
    return instance;
}

// The process's resident set in kB, as the kernel counts it.
long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atol (line.c_str() + 6);
    return 0;
}

int measureInstances (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool lv2, int count)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    instances.push_back (load (format, description, 2));
    const long before = residentKilobytes();
    for (int i = 0; i < count; ++i)
        instances.push_back (load (format, description, 2));
    const long after = residentKilobytes();
    std::printf ("%s through JUCE's host: %d instances created and prepared, %.0f kB of resident memory each\n",
                 lv2 ? "LV2" : "VST3", count, static_cast<double> (after - before) / count);
    return 0;
}
// Block by block in turn, each starting every other block, after settling:
// the seconds per second of audio and the cycles of first and second.
template <typename First, typename Second>
std::pair<Totals, Totals> takeTurns (double seconds, First first, Second second)
{
    const auto frames = static_cast<int> ((seconds + kWarmUpSeconds) * kRate);
    const auto warmUpFrames = static_cast<int> (kWarmUpSeconds * kRate);
    Totals a, b;
    for (int start = 0, block = 0; start < frames; start += kBlockSize, ++block)
    {
        const int length = std::min (kBlockSize, frames - start);
        Totals discard;
        auto& aTotals = start >= warmUpFrames ? a : discard;
        auto& bTotals = start >= warmUpFrames ? b : discard;
        if (block % 2 == 0)
        {
            timed (aTotals, [&] { first (start, length); });
            timed (bTotals, [&] { second (start, length); });
        }
        else
        {
            timed (bTotals, [&] { second (start, length); });
            timed (aTotals, [&] { first (start, length); });
        }
    }
    return { a, b };
}

int measureSilence (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool lv2,
                    double seconds)
{
    auto silent = load (format, description, 2, Settings::standard);
    auto busy = load (format, description, 2, Settings::busy);
    const auto frames = static_cast<int> ((seconds + kWarmUpSeconds) * kRate);
    juce::AudioBuffer<float> silence (2, frames);
    silence.clear();
    auto noise = benchmarkNoise (2, frames);
    juce::MidiBuffer midi;
    const auto play = [&midi] (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio)
    {
        return [&instance, &audio, &midi] (int start, int length)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
            instance.processBlock (block, midi);
        };
    };
    const auto [quiet, loud] = takeTurns (seconds, play (*silent, silence), play (*busy, noise));
    std::printf ("%s through JUCE's host, %.0f s at %.0f Hz in %d-sample blocks after %.0f s of settling, in turn: "
                 "the default settings on silence %.5f s, the busy settings on noise %.5f s per audio s; wall %.3f, "
                 "cycles %.3f\n",
                 lv2 ? "LV2" : "VST3", seconds, kRate, kBlockSize, kWarmUpSeconds, quiet.wallSeconds / seconds,
                 loud.wallSeconds / seconds, quiet.wallSeconds / loud.wallSeconds, quiet.cycles / loud.cycles);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    bool lv2 = false;
    int instanceCount = 0;
    bool silence = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--seconds" && i + 1 < argc)
            seconds = std::max (1.0, std::atof (argv[++i]));
        else if (argument == "--lv2")
            lv2 = true;
        else if (argument == "--instances" && i + 1 < argc)
            instanceCount = std::max (1, std::atoi (argv[++i]));
        else if (argument == "--silence")
            silence = true;
        else
        {
            std::fprintf (stderr, "usage: talvorine-host-bench [--seconds S] [--lv2] [--instances N | --silence]\n");
            return 2;
        }
    }

    // The LV2 host also scans ~/.lv2, where an installed copy would stand in
    // for the build.
    useTemporaryHome ("talvorine-host-bench-home");
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginFormat> format;
    if (lv2)
        format = std::make_unique<juce::LV2PluginFormat>();
    else
        format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, lv2 ? TALVORINE_LV2_BUNDLE : TALVORINE_VST3_BUNDLE);
    if (descriptions.size() != 1)
    {
        std::fprintf (stderr, "no plug-in found\n");
        return 1;
    }
    if (instanceCount > 0)
        return measureInstances (*format, *descriptions[0], lv2, instanceCount);
    if (silence)
        return measureSilence (*format, *descriptions[0], lv2, seconds);

    std::printf ("%s through JUCE's host, %.0f s of noise at %.0f Hz in %d-sample blocks after %.0f s of settling, "
                 "block by block in turn with JUCE's chain\n",
                 lv2 ? "LV2" : "VST3", seconds, kRate, kBlockSize, kWarmUpSeconds);
    std::printf ("%-8s %22s %22s %10s %10s\n", "channels", "plug-in s per audio s", "JUCE s per audio s", "wall",
                 "cycles");
    for (const int channels : { 2, 1 })
    {
        auto instance = load (*format, *descriptions[0], channels);
        if (instance == nullptr)
        {
            std::printf ("%-8d %s\n", channels, "not offered by this format");
            continue;
        }
        ReferenceChain chain (kRate, channels, kBlockSize);
        const auto frames = static_cast<int> ((seconds + kWarmUpSeconds) * kRate);
        auto pluginAudio = benchmarkNoise (channels, frames);
        auto chainAudio = pluginAudio;
        juce::MidiBuffer midi;
        const auto [plugin, juceChain] = takeTurns (
            seconds,
            [&] (int start, int length)
            {
                juce::AudioBuffer<float> block (pluginAudio.getArrayOfWritePointers(), channels, start, length);
                instance->processBlock (block, midi);
            },
            [&] (int start, int length)
            {
                juce::AudioBuffer<float> block (chainAudio.getArrayOfWritePointers(), channels, start, length);
                chain.process (block);
            });
        instance->releaseResources();
        std::printf ("%-8d %22.5f %22.5f %10.2f %10.2f\n", channels, plugin.wallSeconds / seconds,
                     juceChain.wallSeconds / seconds, plugin.wallSeconds / juceChain.wallSeconds,
                     plugin.cycles / juceChain.cycles);
    }
    return 0;
}
