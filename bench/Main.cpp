// Measures the cost of the whole processor against a reference chain built
// from JUCE's stock ladder filter behind JUCE's 2x polyphase IIR
// oversampling, on the same input in the same process.
//
//   talvorine-bench [SECONDS] [default|busy|reference|silence]
//
// With a name, only that run is made (for counting it under callgrind; see
// bench/count-instructions.sh).

#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <ctime>
#include <functional>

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
constexpr double kRate = 44100.0;
constexpr int kBlockSize = 512;

double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

unsigned long long timeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

// Retired instructions of this thread, where the kernel lets us count them.
// Machines without counters (most virtual ones) can count instructions with
// valgrind --tool=callgrind instead; see the README.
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

struct Figures
{
    double realTimeFactor, cyclesPerSample, instructionsPerSample;
};

// Runs `process` over every block of `input` and measures it.
Figures measure (juce::AudioBuffer<float>& input, const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    const InstructionCounter counter;
    const int total = input.getNumSamples();
    if (counter.available())
        counter.start();
    const double startSeconds = threadSeconds();
    const auto startCycles = timeStampCounter();

    for (int start = 0; start < total; start += kBlockSize)
    {
        juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start,
                                        std::min (kBlockSize, total - start));
        process (block);
    }

    const auto cycles = static_cast<double> (timeStampCounter() - startCycles);
    const double seconds = threadSeconds() - startSeconds;
    const auto instructions = counter.available() ? static_cast<double> (counter.stop()) : -1.0;
    return { total / kRate / seconds, cycles / total, instructions < 0.0 ? -1.0 : instructions / total };
}

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
    return buffer;
}

void setPlain (TalvorineAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

Figures runProcessor (const juce::AudioBuffer<float>& source, bool busy, bool silent = false)
{
    TalvorineAudioProcessor processor;
    if (busy)
    {
        setPlain (processor, ParameterIds::mainResonance, 1.0f);
        setPlain (processor, ParameterIds::toneSlope, 3.0f);
        setPlain (processor, ParameterIds::toneColor, 0.0f);
        setPlain (processor, ParameterIds::modPtn, 1.0f);
    }
    processor.prepareToPlay (kRate, kBlockSize);
    auto input = source;
    if (silent)
        input.clear();
    juce::MidiBuffer midi;
    return measure (input, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
}

// JUCE's ladder at twice the rate, its cutoff swept by a sawtooth at the
// default pattern's step rate, once per block.
struct ReferenceChain
{
    ReferenceChain()
    {
        oversampling.initProcessing (kBlockSize);
        ladder.prepare ({ kRate * 2.0, static_cast<juce::uint32> (kBlockSize * 2), 2 });
        ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
        ladder.setResonance (1.0f);
    }

    // Not inlined, so that callgrind can count it alone.
    __attribute__ ((noinline)) void processReferenceBlock (juce::AudioBuffer<float>& block)
    {
        phase += 6.581 * block.getNumSamples() / kRate;
        const auto sweep = static_cast<float> (1.0 - (phase - std::floor (phase)));
        ladder.setCutoffFrequencyHz (100.0f + 8000.0f * sweep);
        juce::dsp::AudioBlock<float> audio (block);
        auto up = oversampling.processSamplesUp (audio);
        ladder.process (juce::dsp::ProcessContextReplacing<float> (up));
        oversampling.processSamplesDown (audio);
    }

    juce::dsp::Oversampling<float> oversampling{ 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR };
    juce::dsp::LadderFilter<float> ladder;
    double phase = 0.0;
};

Figures runReference (const juce::AudioBuffer<float>& source)
{
    ReferenceChain chain;
    auto input = source;
    return measure (input, [&] (juce::AudioBuffer<float>& block) { chain.processReferenceBlock (block); });
}

void print (const char* name, const Figures& f)
{
    std::printf ("%-34s %10.1f x real time %10.0f cycles/sample", name, f.realTimeFactor, f.cyclesPerSample);
    if (f.instructionsPerSample >= 0.0)
        std::printf (" %10.0f instructions/sample", f.instructionsPerSample);
    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;
    const juce::String only = argc > 2 ? argv[2] : "";
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto input = noise (static_cast<int> (seconds * kRate));

    std::printf ("%.0f s of stereo noise at %.0f Hz in blocks of %d; cycles are time-stamp counter ticks\n", seconds,
                 kRate, kBlockSize);

    const struct
    {
        const char* key;
        const char* label;
        std::function<Figures()> run;
    } runs[] = {
        { "default", "Talvorine, default settings", [&] { return runProcessor (input, false); } },
        { "busy", "Talvorine, busy (res 1, 24 dB/oct)", [&] { return runProcessor (input, true); } },
        { "reference", "JUCE ladder + 2x polyphase IIR", [&] { return runReference (input); } },
        { "silence", "Talvorine, busy, silent input", [&] { return runProcessor (input, true, true); } },
    };

    std::vector<Figures> figures;
    for (const auto& r : runs)
    {
        if (only.isNotEmpty() && only != r.key)
            continue;
        figures.push_back (r.run());
        print (r.label, figures.back());
    }

    if (figures.size() == std::size (runs))
        std::printf ("summary: busy %.0f cycles/sample, reference %.0f, ratio %.2f; silent/loud %.2f\n",
                     figures[1].cyclesPerSample, figures[2].cyclesPerSample,
                     figures[1].cyclesPerSample / figures[2].cyclesPerSample,
                     figures[3].cyclesPerSample / figures[1].cyclesPerSample);
    return 0;
}
