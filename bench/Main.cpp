// Measures the whole processor against a reference chain built from JUCE's
// stock ladder filter behind JUCE's 2x polyphase IIR oversampling, on the
// same input in the same process, at 44100 and 96000 Hz, in stereo and mono,
// with 64- and 512-sample blocks.
//
//   talvorine-bench [--seconds S] [--repeat N] [--sse2] [--list | --only KEY]
//
// Each run processes one second of audio to settle its glides, then measures
// S seconds (default 20); --repeat measures N fresh instances in turn
// (default 1) and adds them up. The runs of one rate, channel count and block
// size take turns block by block, so that a change of clock speed on a shared
// machine falls on all of them alike. Every run of the plug-in shows its
// cycles as a ratio to the JUCE chain's in the same turns. --sse2 keeps
// the filter on its SSE2 form on AVX machines. --only makes a single run, for
// counting its instructions under callgrind (bench/count-instructions.sh),
// which toggles collection on processMeasured.

#include "bench/BenchProcessor.h"
#include "bench/Clocks.h"
#include "bench/ReferenceChain.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
constexpr double kWarmUpSeconds = 1.0;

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

// One contender: the processor at some settings, or the JUCE chain.
class Contender
{
public:
    virtual ~Contender() = default;
    virtual void process (juce::AudioBuffer<float>& block) = 0;
};

void processBlocks (juce::AudioBuffer<float>& audio, int start, int numFrames, int blockSize, Contender& contender)
{
    for (int offset = start; offset < start + numFrames; offset += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), offset,
                                        std::min (blockSize, start + numFrames - offset));
        contender.process (block);
    }
}

// The measured part alone, kept out of line so that callgrind can count it.
__attribute__ ((noinline)) void processMeasured (juce::AudioBuffer<float>& audio, int start, int numFrames,
                                                 int blockSize, Contender& contender)
{
    processBlocks (audio, start, numFrames, blockSize, contender);
}

enum class Setting
{
    standard,
    busy
};

class ProcessorContender : public Contender
{
public:
    ProcessorContender (const Setup& setup, Setting setting, bool useAvx)
    {
        if (setting == Setting::busy)
            setBusySettings (processor);
        prepareForBenchmark (processor, setup.rate, setup.channels, setup.blockSize, useAvx);
    }

    void process (juce::AudioBuffer<float>& block) override { processor.processBlock (block, midi); }

private:
    TalvorineAudioProcessor processor;
    juce::MidiBuffer midi;
};

// JUCE's chain, taking its turns like the plug-in.
class ReferenceContender : public Contender
{
public:
    explicit ReferenceContender (const Setup& s) : chain (s.rate, s.channels, s.blockSize) {}
    void process (juce::AudioBuffer<float>& block) override { chain.process (block); }

private:
    ReferenceChain chain;
};

struct Entry
{
    juce::String key;
    std::function<std::unique_ptr<Contender>()> make;
    bool silent = false;
};

// The contenders of one rate, channel count and block size, measured
// together.
struct Group
{
    Setup setup;
    std::vector<Entry> entries;
};

// Processes the input block by block, each contender in turn on its own
// copy, as a host runs several plug-ins, so that a change of clock speed on a
// shared machine falls on all of them alike; the ratio of their cycles is
// what the run is for. Each contender first settles on a second of the
// input.
std::vector<Figures> measure (const Group& group, const juce::AudioBuffer<float>& input, int repeat)
{
    const auto& setup = group.setup;
    const int frames = input.getNumSamples();
    const InstructionCounter counter;

    struct Totals
    {
        double cycles = 0.0, seconds = 0.0, instructions = 0.0;
    };
    std::vector<Totals> totals (group.entries.size());
    for (int pass = 0; pass < repeat; ++pass)
    {
        std::vector<std::unique_ptr<Contender>> contenders;
        std::vector<juce::AudioBuffer<float>> audio;
        for (const auto& entry : group.entries)
        {
            contenders.push_back (entry.make());
            audio.push_back (input);
            if (entry.silent)
                audio.back().clear();
            auto warmUp = audio.back();
            warmUp.setSize (setup.channels, static_cast<int> (kWarmUpSeconds * setup.rate), true);
            processBlocks (warmUp, 0, warmUp.getNumSamples(), setup.blockSize, *contenders.back());
        }

        for (int start = 0, block = 0; start < frames; start += setup.blockSize, ++block)
        {
            const int length = std::min (setup.blockSize, frames - start);
            for (size_t turn = 0; turn < contenders.size(); ++turn)
            {
                // Each block starts with another contender.
                const size_t c = (turn + static_cast<size_t> (block)) % contenders.size();
                if (counter.available())
                    counter.start();
                const double startSeconds = threadSeconds();
                const auto startCycles = timeStampCounter();
                processMeasured (audio[c], start, length, setup.blockSize, *contenders[c]);
                totals[c].cycles += static_cast<double> (timeStampCounter() - startCycles);
                totals[c].seconds += threadSeconds() - startSeconds;
                if (counter.available())
                    totals[c].instructions += static_cast<double> (counter.stop());
            }
        }
    }

    std::vector<Figures> figures;
    const double measuredFrames = static_cast<double> (frames) * repeat;
    for (const auto& t : totals)
        figures.push_back ({ measuredFrames / setup.rate / t.seconds, t.cycles / measuredFrames,
                             counter.available() ? t.instructions / measuredFrames : -1.0 });
    return figures;
}

juce::String keyOf (const juce::String& name, const Setup& s)
{
    return name + "-" + juce::String (static_cast<int> (s.rate)) + "-" + (s.channels == 2 ? "stereo" : "mono") + "-" +
           juce::String (s.blockSize);
}

std::vector<Group> allGroups (bool useAvx)
{
    std::vector<Group> groups;
    for (const double rate : { 44100.0, 96000.0 })
        for (const int channels : { 2, 1 })
            for (const int blockSize : { 512, 64 })
            {
                const Setup s{ rate, channels, blockSize };
                const auto processor = [=] (Setting setting)
                { return [=] { return std::unique_ptr<Contender> (new ProcessorContender (s, setting, useAvx)); }; };
                Group group{ s,
                             { { keyOf ("default", s), processor (Setting::standard) },
                               { keyOf ("busy", s), processor (Setting::busy) },
                               { keyOf ("reference", s),
                                 [=] { return std::unique_ptr<Contender> (new ReferenceContender (s)); } } } };
                // On silence the default settings let the filter sleep; the busy
                // ones, at full resonance, keep it awake.
                if (juce::exactlyEqual (rate, 44100.0) && channels == 2)
                {
                    group.entries.push_back ({ keyOf ("silent-default", s), processor (Setting::standard), true });
                    group.entries.push_back ({ keyOf ("silent-busy", s), processor (Setting::busy), true });
                }
                groups.push_back (group);
            }
    return groups;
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

    auto groups = allGroups (useAvx);
    if (list)
    {
        for (const auto& group : groups)
            for (const auto& entry : group.entries)
                std::printf ("%s %d\n", entry.key.toRawUTF8(), static_cast<int> (seconds * group.setup.rate));
        return 0;
    }
    if (only.isNotEmpty())
        for (auto& group : groups)
            group.entries.erase (std::remove_if (group.entries.begin(), group.entries.end(),
                                                 [&] (const Entry& entry) { return entry.key != only; }),
                                 group.entries.end());

    const juce::ScopedJuceInitialiser_GUI juce;
    const bool avx = useAvx && StereoFilter::avxAvailable();
    std::printf ("%.0f s of noise per run after %.0f s of settling, %d pass(es); the runs of one rate, channel "
                 "count and block size take turns block by block; filter in %s form; cycles are time-stamp counter "
                 "ticks; a frame is one sample of every channel\n",
                 seconds, kWarmUpSeconds, repeat, avx ? "AVX" : "SSE2");

    std::vector<std::pair<juce::String, Figures>> results;
    for (const auto& group : groups)
    {
        if (group.entries.empty())
            continue;
        const auto input = benchmarkNoise (group.setup.channels, static_cast<int> (seconds * group.setup.rate));
        const auto figures = measure (group, input, repeat);
        for (size_t e = 0; e < group.entries.size(); ++e)
            results.emplace_back (group.entries[e].key, figures[e]);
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
    for (const char* block : { "512", "64" })
    {
        const auto setup = juce::String ("-44100-stereo-") + block;
        const auto* loud = find (results, "busy" + setup);
        const auto* sleeping = find (results, "silent-default" + setup);
        const auto* singing = find (results, "silent-busy" + setup);
        if (loud != nullptr && sleeping != nullptr && singing != nullptr)
            std::printf ("silence (44100 Hz stereo, %s-sample blocks, cycles over the busy run's): default settings "
                         "%.3f, full resonance %.3f\n",
                         block, sleeping->cyclesPerFrame / loud->cyclesPerFrame,
                         singing->cyclesPerFrame / loud->cyclesPerFrame);
    }
    return 0;
}
