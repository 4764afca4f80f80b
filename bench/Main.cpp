// Measures the whole processor against a reference chain built from JUCE's
// stock ladder filter behind JUCE's 2x polyphase IIR oversampling, on the
// same input in the same process, at 44100 and 96000 Hz, in stereo and mono,
// with 64- and 512-sample blocks.
//
//   talvorine-bench [--seconds S] [--repeat N] [--sse2] [--list | --only KEY]
//
// Each run processes one second of audio to settle its glides, then measures
// S seconds (default 20). --repeat goes through all runs N times (default 1)
// and keeps each run's fastest pass, so that a moment of load on a shared
// machine drops out. Every run of the plug-in shows its cycles as a ratio to
// the JUCE chain's at the same rate, channels and block size. --sse2 keeps
// the filter on its SSE2 form on AVX machines. --only makes a single run, for
// counting its instructions under callgrind (bench/count-instructions.sh),
// which toggles collection on processMeasured.

#include "bench/ThreadSeconds.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorProbe.h"
#include "processor/TalvorineAudioProcessor.h"
#include "tests/TestHost.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <functional>
#include <optional>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{
constexpr double kWarmUpSeconds = 1.0;

unsigned long long timeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

// Retired instructions of this thread, where the kernel lets us count them.
// Machines without counters (most virtual ones) count them with callgrind:
// bench/count-instructions.sh.
#if defined(__linux__)
class InstructionCounter
{
public:
    InstructionCounter()
    {
        perf_event_attr attributes{};
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.size = sizeof (attributes);
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.disabled = 1;
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        descriptor = static_cast<int> (syscall (SYS_perf_event_open, &attributes, 0, -1, -1, 0));
    }

    ~InstructionCounter()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    bool available() const { return descriptor >= 0; }
    void start() const
    {
        ioctl (descriptor, PERF_EVENT_IOC_RESET, 0);
        ioctl (descriptor, PERF_EVENT_IOC_ENABLE, 0);
    }
    long long stop() const
    {
        ioctl (descriptor, PERF_EVENT_IOC_DISABLE, 0);
        long long count = 0;
        return read (descriptor, &count, sizeof (count)) == sizeof (count) ? count : -1;
    }

private:
    int descriptor = -1;
};
#else
struct InstructionCounter
{
    bool available() const { return false; }
    void start() const {}
    long long stop() const { return -1; }
};
#endif

struct Setup
{
    double rate;
    int channels;
    int blockSize;
};

struct Figures
{
    double realTimeFactor, cyclesPerFrame, instructionsPerFrame;
};

using BlockProcess = std::function<void (juce::AudioBuffer<float>&)>;

void processBlocks (juce::AudioBuffer<float>& audio, int blockSize, const BlockProcess& process)
{
    const int total = audio.getNumSamples();
    for (int start = 0; start < total; start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        std::min (blockSize, total - start));
        process (block);
    }
}

// The measured part alone, kept out of line so that callgrind can count it.
__attribute__ ((noinline)) void processMeasured (juce::AudioBuffer<float>& audio, int blockSize,
                                                 const BlockProcess& process)
{
    processBlocks (audio, blockSize, process);
}

juce::AudioBuffer<float> noise (int channels, int numSamples)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (7);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
    return buffer;
}

// Settles on a second of the input, then measures the whole input.
Figures measure (const Setup& setup, juce::AudioBuffer<float> input, const BlockProcess& process)
{
    auto warmUp = input;
    warmUp.setSize (setup.channels, static_cast<int> (kWarmUpSeconds * setup.rate), true);
    processBlocks (warmUp, setup.blockSize, process);

    const InstructionCounter counter;
    const int frames = input.getNumSamples();
    if (counter.available())
        counter.start();
    const double startSeconds = threadSeconds();
    const auto startCycles = timeStampCounter();

    processMeasured (input, setup.blockSize, process);

    const auto cycles = static_cast<double> (timeStampCounter() - startCycles);
    const double seconds = threadSeconds() - startSeconds;
    const auto instructions = counter.available() ? static_cast<double> (counter.stop()) : -1.0;
    return { frames / setup.rate / seconds, cycles / frames, instructions < 0.0 ? -1.0 : instructions / frames };
}

enum class Setting
{
    standard,
    busy,
    silentBusy
};

Figures runProcessor (const Setup& setup, const juce::AudioBuffer<float>& source, Setting setting, bool useAvx)
{
    TalvorineAudioProcessor processor;
    if (setting != Setting::standard)
    {
        // The pattern sweeps a resonant 24 dB/oct low-pass.
        setPlain (processor, ParameterIds::mainResonance, 1.0f);
        setPlain (processor, ParameterIds::toneSlope, 3.0f);
        setPlain (processor, ParameterIds::toneColor, 0.0f);
        setPlain (processor, ParameterIds::modPtn, 1.0f);
    }
    processor.setPlayConfigDetails (setup.channels, setup.channels, setup.rate, setup.blockSize);
    probe (processor).stereoFilter().setAvxAllowed (useAvx);
    processor.prepareToPlay (setup.rate, setup.blockSize);
    auto input = source;
    if (setting == Setting::silentBusy)
        input.clear();
    juce::MidiBuffer midi;
    return measure (setup, input, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
}

// JUCE's ladder at twice the rate, its cutoff swept by a sawtooth at the
// default pattern's step rate, once per block.
struct ReferenceChain
{
    explicit ReferenceChain (const Setup& s) :
        setup (s),
        oversampling (static_cast<size_t> (s.channels), 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR)
    {
        oversampling.initProcessing (static_cast<size_t> (setup.blockSize));
        ladder.prepare ({ setup.rate * 2.0, static_cast<juce::uint32> (setup.blockSize * 2),
                          static_cast<juce::uint32> (setup.channels) });
        ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
        ladder.setResonance (1.0f);
    }

    void process (juce::AudioBuffer<float>& block)
    {
        phase += 6.581 * block.getNumSamples() / setup.rate;
        const auto sweep = static_cast<float> (1.0 - (phase - std::floor (phase)));
        ladder.setCutoffFrequencyHz (100.0f + 8000.0f * sweep);
        juce::dsp::AudioBlock<float> audio (block);
        auto up = oversampling.processSamplesUp (audio);
        ladder.process (juce::dsp::ProcessContextReplacing<float> (up));
        oversampling.processSamplesDown (audio);
    }

    Setup setup;
    juce::dsp::Oversampling<float> oversampling;
    juce::dsp::LadderFilter<float> ladder;
    double phase = 0.0;
};

Figures runReference (const Setup& setup, const juce::AudioBuffer<float>& source)
{
    ReferenceChain chain (setup);
    return measure (setup, source, [&] (juce::AudioBuffer<float>& block) { chain.process (block); });
}

struct Run
{
    juce::String key;
    Setup setup;
    std::function<Figures (const juce::AudioBuffer<float>&)> run;
};

std::vector<Run> allRuns (bool useAvx)
{
    std::vector<Run> runs;
    const auto add = [&] (const juce::String& name, const Setup& s, auto run)
    {
        const auto key = name + "-" + juce::String (static_cast<int> (s.rate)) + "-" +
                         (s.channels == 2 ? "stereo" : "mono") + "-" + juce::String (s.blockSize);
        runs.push_back ({ key, s, run });
    };

    for (const double rate : { 44100.0, 96000.0 })
        for (const int channels : { 2, 1 })
            for (const int blockSize : { 512, 64 })
            {
                const Setup s{ rate, channels, blockSize };
                add ("default", s, [=] (const auto& in) { return runProcessor (s, in, Setting::standard, useAvx); });
                add ("busy", s, [=] (const auto& in) { return runProcessor (s, in, Setting::busy, useAvx); });
                add ("reference", s, [=] (const auto& in) { return runReference (s, in); });
            }
    const Setup s{ 44100.0, 2, 512 };
    add ("silent-busy", s, [=] (const auto& in) { return runProcessor (s, in, Setting::silentBusy, useAvx); });
    return runs;
}

const Figures* find (const std::vector<std::pair<juce::String, Figures>>& results, const juce::String& key)
{
    for (const auto& [k, figures] : results)
        if (k == key)
            return &figures;
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    int repeat = 1;
    bool useAvx = true, list = false;
    juce::String only;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--seconds" && i + 1 < argc)
            seconds = std::max (1.0, std::atof (argv[++i]));
        else if (argument == "--repeat" && i + 1 < argc)
            repeat = std::max (1, std::atoi (argv[++i]));
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--sse2")
            useAvx = false;
        else if (argument == "--list")
            list = true;
        else
        {
            std::fprintf (stderr, "usage: talvorine-bench [--seconds S] [--repeat N] [--sse2] [--list | --only KEY]\n");
            return 2;
        }
    }

    const auto runs = allRuns (useAvx);
    if (list)
    {
        for (const auto& r : runs)
            std::printf ("%s %d\n", r.key.toRawUTF8(), static_cast<int> (seconds * r.setup.rate));
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const bool avx = useAvx && StereoFilter::avxAvailable();
    std::printf ("%.0f s of noise per run after %.0f s of settling, fastest of %d; filter in %s form; cycles are "
                 "time-stamp counter ticks; a frame is one sample of every channel\n",
                 seconds, kWarmUpSeconds, repeat, avx ? "AVX" : "SSE2");

    std::vector<std::pair<juce::String, Figures>> results;
    for (int pass = 0; pass < repeat; ++pass)
        for (const auto& r : runs)
        {
            if (only.isNotEmpty() && only != r.key)
                continue;
            const auto input = noise (r.setup.channels, static_cast<int> (seconds * r.setup.rate));
            const auto figures = r.run (input);
            if (pass == 0)
                results.emplace_back (r.key, figures);
            else
                for (auto& [key, fastest] : results)
                    if (key == r.key && figures.cyclesPerFrame < fastest.cyclesPerFrame)
                        fastest = figures;
        }

    std::printf ("%-34s %14s %16s %12s %20s\n", "run", "x real time", "cycles/frame", "vs JUCE", "instructions/frame");
    for (const auto& [key, figures] : results)
    {
        std::printf ("%-34s %14.1f %16.0f", key.toRawUTF8(), figures.realTimeFactor, figures.cyclesPerFrame);
        // Keys end in -rate-channels-blocksize.
        const auto withoutChannels =
            key.upToLastOccurrenceOf ("-", false, false).upToLastOccurrenceOf ("-", false, false);
        const auto setup = key.substring (withoutChannels.lastIndexOfChar ('-'));
        const auto* reference = key.startsWith ("reference") ? nullptr : find (results, "reference" + setup);
        if (reference != nullptr)
            std::printf (" %12.2f", figures.cyclesPerFrame / reference->cyclesPerFrame);
        else
            std::printf (" %12s", "");
        if (figures.instructionsPerFrame >= 0.0)
            std::printf (" %20.0f", figures.instructionsPerFrame);
        std::printf ("\n");
    }

    const auto* busy = find (results, "busy-44100-stereo-512");
    const auto* reference = find (results, "reference-44100-stereo-512");
    const auto* silent = find (results, "silent-busy-44100-stereo-512");
    if (busy != nullptr && reference != nullptr && silent != nullptr)
    {
        const bool counted = busy->instructionsPerFrame >= 0.0;
        const auto cost = [&] (const Figures& f) { return counted ? f.instructionsPerFrame : f.cyclesPerFrame; };
        std::printf ("summary (44100 Hz stereo, 512-sample blocks, %s per stereo sample): busy %.0f, JUCE reference "
                     "%.0f, ratio %.2f; silent/loud %.2f\n",
                     counted ? "instructions" : "cycles", cost (*busy), cost (*reference),
                     cost (*busy) / cost (*reference), cost (*silent) / cost (*busy));
    }
    return 0;
}
