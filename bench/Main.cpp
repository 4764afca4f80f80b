// Measures the whole processor against a reference chain built from JUCE's
// stock ladder filter behind JUCE's 2x polyphase IIR oversampling, on the
// same input in the same process, at 44100 and 96000 Hz, in stereo and mono,
// with 64- and 512-sample blocks; and 1, 10 and 100 instances side by side,
// to see what sharing the caches costs each of them.
//
//   talvorine-bench [--seconds S] [--repeat N] [--sse2] [--instances] [--list | --only KEY]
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
//
// The many-instance rows (instances-N-44100-stereo-B) play N instances at the
// busy settings in stereo at 44.1 kHz as a DAW plays N tracks: every block
// period, each track's buffer is filled from its own noise and its instance
// processes it, one track after the other. They measure S / 4 seconds per
// instance and print cycles per instance-frame beside one instance's.
// --instances makes those rows alone.

#include "bench/BenchProcessor.h"
#include "bench/Clocks.h"
#include "bench/ReferenceChain.h"

#include <algorithm>
#include <array>
#include <cmath>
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
constexpr std::array<int, 3> kInstanceCounts{ 1, 10, 100 };
// Of --seconds, what the many-instance rows measure per instance: a hundred
// instances take a hundred times as long.
constexpr double kInstanceSecondsShare = 0.25;
// What each track loops of its own noise.
constexpr double kTrackLoopSeconds = 1.0;
// The instance counts take turns in slices of about this much audio.
constexpr double kSliceSeconds = 0.1;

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

// A track of a DAW's session: an instance at the busy settings, its own
// noise, looped, and the buffer that the host fills before each call and the
// instance processes in place.
class Track
{
public:
    Track (const Setup& setup, juce::int64 seed, bool useAvx) :
        instance (setup, Setting::busy, useAvx), source (benchmarkNoise (setup.channels, loopFrames (setup), seed)),
        buffer (setup.channels, setup.blockSize)
    {
    }

    // One block period: the host's copy, never measured, then the instance's
    // call, measured or not. Returns its cycles when measured.
    unsigned long long play (bool measured)
    {
        const int length = buffer.getNumSamples();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, source, c, position, length);
        position = (position + length) % source.getNumSamples();
        if (! measured)
        {
            processBlocks (buffer, 0, length, length, instance);
            return 0;
        }
        const auto start = timeStampCounter();
        processMeasured (buffer, 0, length, length, instance);
        return timeStampCounter() - start;
    }

private:
    // Whole blocks, so that no block wraps around the loop.
    static int loopFrames (const Setup& s)
    {
        return s.blockSize * static_cast<int> (std::ceil (kTrackLoopSeconds * s.rate / s.blockSize));
    }

    ProcessorContender instance;
    juce::AudioBuffer<float> source, buffer;
    int position = 0;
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

        // The thread's CPU time is a system call, which leaves the caches and
        // predictors colder for the call after it: it is read once a round,
        // and each contender is given its cycles' share of the round.
        std::vector<double> roundCycles (contenders.size());
        for (int start = 0, block = 0; start < frames; start += setup.blockSize, ++block)
        {
            const int length = std::min (setup.blockSize, frames - start);
            const double roundStart = threadSeconds();
            double allCycles = 0.0;
            for (size_t turn = 0; turn < contenders.size(); ++turn)
            {
                // Each block starts with another contender.
                const size_t c = (turn + static_cast<size_t> (block)) % contenders.size();
                if (counter.available())
                    counter.start();
                const auto startCycles = timeStampCounter();
                processMeasured (audio[c], start, length, setup.blockSize, *contenders[c]);
                roundCycles[c] = static_cast<double> (timeStampCounter() - startCycles);
                allCycles += roundCycles[c];
                if (counter.available())
                    totals[c].instructions += static_cast<double> (counter.stop());
            }
            const double roundSeconds = threadSeconds() - roundStart;
            for (size_t c = 0; c < contenders.size(); ++c)
            {
                totals[c].cycles += roundCycles[c];
                totals[c].seconds += allCycles > 0.0 ? roundSeconds * roundCycles[c] / allCycles : 0.0;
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

struct InstanceRow
{
    juce::String key;
    int instances;
};

// The instance counts of one block size, measured together.
struct InstanceGroup
{
    Setup setup;
    std::vector<InstanceRow> rows;
};

std::vector<InstanceGroup> allInstanceGroups()
{
    std::vector<InstanceGroup> groups;
    for (const int blockSize : { 512, 64 })
    {
        InstanceGroup group{ { 44100.0, 2, blockSize }, {} };
        for (const int instances : kInstanceCounts)
            group.rows.push_back ({ keyOf ("instances-" + juce::String (instances), group.setup), instances });
        groups.push_back (group);
    }
    return groups;
}

// How the rows of an instance group take turns: slices of block periods, the
// first of each unmeasured, because it finds the row's instances evicted from
// the caches by the other rows' turns.
struct Slicing
{
    Slicing (const Setup& setup, double seconds) :
        periods (1 + static_cast<int> (std::ceil (kSliceSeconds * setup.rate / setup.blockSize))),
        slices (std::max (1, static_cast<int> (std::lround (seconds * kInstanceSecondsShare * setup.rate /
                                                            (setup.blockSize * (periods - 1)))))),
        framesPerInstance (static_cast<double> (slices) * (periods - 1) * setup.blockSize)
    {
    }

    int periods, slices;
    double framesPerInstance;
};

// N tracks played as a host plays them: every block period, each in turn.
class Session
{
public:
    Session (const Setup& setup, int instances, bool useAvx)
    {
        for (int t = 0; t < instances; ++t)
            tracks.push_back (std::make_unique<Track> (setup, kBenchmarkNoiseSeed + t, useAvx));
    }

    unsigned long long playPeriod (bool measured)
    {
        unsigned long long cycles = 0;
        for (auto& track : tracks)
            cycles += track->play (measured);
        return cycles;
    }

private:
    std::vector<std::unique_ptr<Track>> tracks;
};

// Each row's cycles per instance-frame. The rows' sessions settle for a
// second each, then take turns slice by slice, so that a change of clock
// speed falls on all of them alike.
std::vector<double> measureInstances (const InstanceGroup& group, double seconds, int repeat, bool useAvx)
{
    const auto& setup = group.setup;
    const Slicing slicing (setup, seconds);
    const int warmUpPeriods = static_cast<int> (std::ceil (kWarmUpSeconds * setup.rate / setup.blockSize));

    std::vector<double> cycles (group.rows.size(), 0.0);
    for (int pass = 0; pass < repeat; ++pass)
    {
        std::vector<Session> sessions;
        for (const auto& row : group.rows)
        {
            sessions.emplace_back (setup, row.instances, useAvx);
            for (int p = 0; p < warmUpPeriods; ++p)
                sessions.back().playPeriod (false);
        }
        for (int slice = 0; slice < slicing.slices; ++slice)
            for (size_t turn = 0; turn < sessions.size(); ++turn)
            {
                // Each slice starts with another row.
                const size_t r = (turn + static_cast<size_t> (slice)) % sessions.size();
                sessions[r].playPeriod (false);
                for (int p = 1; p < slicing.periods; ++p)
                    cycles[r] += static_cast<double> (sessions[r].playPeriod (true));
            }
    }

    std::vector<double> perInstanceFrame;
    for (size_t r = 0; r < group.rows.size(); ++r)
        perInstanceFrame.push_back (cycles[r] / (slicing.framesPerInstance * group.rows[r].instances * repeat));
    return perInstanceFrame;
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
    bool useAvx = true, list = false, instancesAlone = false;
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
        else if (argument == "--instances")
            instancesAlone = true;
        else
        {
            std::fprintf (stderr, "usage: talvorine-bench [--seconds S] [--repeat N] [--sse2] [--instances] "
                                  "[--list | --only KEY]\n");
            return 2;
        }
    }

    auto groups = instancesAlone ? std::vector<Group>() : allGroups (useAvx);
    auto instanceGroups = allInstanceGroups();
    if (list)
    {
        for (const auto& group : groups)
            for (const auto& entry : group.entries)
                std::printf ("%s %d\n", entry.key.toRawUTF8(), static_cast<int> (seconds * group.setup.rate));
        // Frames of every instance together.
        for (const auto& group : instanceGroups)
            for (const auto& row : group.rows)
                std::printf ("%s %.0f\n", row.key.toRawUTF8(),
                             Slicing (group.setup, seconds).framesPerInstance * row.instances);
        return 0;
    }
    if (only.isNotEmpty())
    {
        for (auto& group : groups)
            group.entries.erase (std::remove_if (group.entries.begin(), group.entries.end(),
                                                 [&] (const Entry& entry) { return entry.key != only; }),
                                 group.entries.end());
        for (auto& group : instanceGroups)
            group.rows.erase (std::remove_if (group.rows.begin(), group.rows.end(),
                                              [&] (const InstanceRow& row) { return row.key != only; }),
                              group.rows.end());
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const char* form = useAvx && StereoFilter::avxAvailable() ? "AVX" : "SSE2";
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

    if (! results.empty())
    {
        std::printf ("%.0f s of noise per run after %.0f s of settling, %d pass(es); the runs of one rate, channel "
                     "count and block size take turns block by block; filter in %s form; cycles are time-stamp "
                     "counter ticks; a frame is one sample of every channel\n",
                     seconds, kWarmUpSeconds, repeat, form);
        std::printf ("%-34s %14s %16s %12s %20s\n", "run", "x real time", "cycles/frame", "vs JUCE",
                     "instructions/frame");
    }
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
    if (busy != nullptr && reference != nullptr)
    {
        const bool counted = busy->instructionsPerFrame >= 0.0;
        const auto cost = [&] (const Figures& f) { return counted ? f.instructionsPerFrame : f.cyclesPerFrame; };
        std::printf ("summary (44100 Hz stereo, 512-sample blocks, %s per stereo sample): busy %.0f, JUCE reference "
                     "%.0f, ratio %.2f\n",
                     counted ? "instructions" : "cycles", cost (*busy), cost (*reference),
                     cost (*busy) / cost (*reference));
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
    struct InstanceResult
    {
        juce::String key;
        double cycles;
        std::optional<double> overOneInstance;
    };
    std::vector<InstanceResult> instanceResults;
    for (const auto& group : instanceGroups)
    {
        if (group.rows.empty())
            continue;
        const auto perInstanceFrame = measureInstances (group, seconds, repeat, useAvx);
        const auto one = std::find_if (group.rows.begin(), group.rows.end(),
                                       [] (const InstanceRow& row) { return row.instances == 1; });
        for (size_t r = 0; r < group.rows.size(); ++r)
        {
            std::optional<double> ratio;
            if (one != group.rows.end())
                ratio = perInstanceFrame[r] / perInstanceFrame[static_cast<size_t> (one - group.rows.begin())];
            instanceResults.push_back ({ group.rows[r].key, perInstanceFrame[r], ratio });
        }
    }
    if (! instanceResults.empty())
    {
        std::printf ("%s%.2f s of noise per instance after %.0f s of settling, %d pass(es), busy settings; the "
                     "instance counts of one block size take turns in slices of %.1f s; filter in %s form; an "
                     "instance-frame is one stereo sample of one instance\n",
                     results.empty() ? "" : "\n", seconds * kInstanceSecondsShare, kWarmUpSeconds, repeat,
                     kSliceSeconds, form);
        std::printf ("%-34s %24s %16s\n", "run", "cycles/instance-frame", "vs 1 instance");
    }
    for (const auto& result : instanceResults)
    {
        std::printf ("%-34s %24.1f", result.key.toRawUTF8(), result.cycles);
        if (result.overOneInstance)
            std::printf (" %16.3f", *result.overOneInstance);
        std::printf ("\n");
    }
    return 0;
}
