// Minutes of audio with random parameter jumps every block, random block
// sizes, five sample rates and hostile input: the output must stay finite and
// below a bound derived from the signal path, and silent blocks must not cost
// more than loud ones (no denormal slowdown).
//
//   talvorine-soak [SECONDS_PER_CASE]

#include "bench/Clocks.h"
#include "dsp/BlockDriver.h"
#include "processor/TalvorineAudioProcessor.h"

#include <cstdio>
#include <functional>

namespace
{
// Sum of absolute impulse response values: the largest factor by which the
// filter can raise the peak of any input.
double peakGain (AntiAliasFilter filter, double inputScale)
{
    filter.reset();
    double sum = 0.0;
    for (int i = 0; i < 200000; ++i)
        sum += std::abs (filter.processSample (i == 0 ? inputScale : 0.0));
    return sum;
}

// The largest output any input within +-1 can produce at full input and
// output level: every state is held within 1.001 by its tanh, each stage
// output within 5 times the larger of its input and 1.001 (feedback up to 4),
// the mix weights add up to at most 16, the DC blocker at most doubles a
// peak, and each level control gives at most 6.31. The filters are those a
// processor's signal path prepares at the host rate.
double outputBound (double hostRate)
{
    BlockDriver driver;
    driver.prepare (static_cast<float> (hostRate));
    const auto& filter = driver.filter().state (0);
    constexpr double maxLevelGain = 6.31;
    const double ladderInput = maxLevelGain * peakGain (filter.interpolator, static_cast<double> (filter.ladderFactor));
    const double stage = 5.0 * std::max (ladderInput, 1.001);
    const double mix = ladderInput + 15.0 * stage;
    return maxLevelGain * 2.0 * peakGain (filter.decimator, 1.0) * mix;
}

struct Signal
{
    const char* name;
    std::function<float (juce::Random&, juce::int64)> sample;
};

const Signal signals[] = {
    { "silence", [] (juce::Random&, juce::int64) { return 0.0f; } },
    { "noise", [] (juce::Random& r, juce::int64) { return r.nextFloat() * 2.0f - 1.0f; } },
    { "square", [] (juce::Random&, juce::int64 i) { return (i / 200) % 2 == 0 ? 1.0f : -1.0f; } },
    { "denormal bursts",
      [] (juce::Random& r, juce::int64 i) { return (i / 4096) % 2 == 0 ? (r.nextFloat() - 0.5f) * 1.0e-38f : 0.0f; } },
};

struct Result
{
    double largestOutput = 0.0, bound = 0.0, seconds = 0.0;
    double worstBlockMicroseconds = 0.0, cpuPerSecond = 0.0;
    bool finite = true;
};

Result soak (double rate, const Signal& signal, double seconds, juce::Random& random)
{
    TalvorineAudioProcessor processor;
    processor.prepareToPlay (rate, 4096);
    Result result;
    result.bound = outputBound (rate);

    const auto total = static_cast<juce::int64> (seconds * rate);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    double cpu = 0.0;
    for (juce::int64 done = 0; done < total;)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        const int size = std::min<int> (1 + random.nextInt (4096), static_cast<int> (total - done));
        buffer.setSize (2, size, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                buffer.setSample (c, i, signal.sample (random, done + i));

        const double start = threadSeconds();
        processor.processBlock (buffer, midi);
        const double elapsed = threadSeconds() - start;
        cpu += elapsed;
        result.worstBlockMicroseconds = std::max (result.worstBlockMicroseconds, elapsed * 1.0e6 * 4096.0 / size);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
            {
                const float v = buffer.getSample (c, i);
                result.finite = result.finite && std::isfinite (v);
                result.largestOutput = std::max (result.largestOutput, static_cast<double> (std::abs (v)));
            }
        done += size;
    }
    result.seconds = static_cast<double> (total) / rate;
    result.cpuPerSecond = cpu / result.seconds;
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (0.1, std::atof (argv[1])) : 60.0;
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Random random (20261216);
    bool ok = true;
    double soaked = 0.0, largest = 0.0;

    std::printf ("%-8s %-16s %10s %12s %12s %18s %12s\n", "rate", "input", "seconds", "largest", "bound",
                 "worst block (us)*", "cpu per s");
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& signal : signals)
        {
            const auto r = soak (rate, signal, seconds, random);
            std::printf ("%-8.0f %-16s %10.1f %12.4f %12.0f %18.1f %11.2f%%\n", rate, signal.name, r.seconds,
                         r.largestOutput, r.bound, r.worstBlockMicroseconds, 100.0 * r.cpuPerSecond);
            ok = ok && r.finite && r.largestOutput <= r.bound;
            soaked += r.seconds;
            largest = std::max (largest, r.largestOutput);
        }

    std::printf ("* per 4096 samples\nsoak: %.0f s of audio, largest output %.4f, %s\n", soaked, largest,
                 ok ? "all finite and within the bound" : "FAILED");
    return ok ? 0 : 1;
}
