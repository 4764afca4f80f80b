#pragma once

// What the benchmarks measure the plug-in against: JUCE's stock ladder filter
// at twice the rate behind JUCE's 2x polyphase IIR oversampling, on noise.

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// JUCE's ladder, 24 dB/oct at resonance 1, its cutoff swept from 8100 down
// to 100 Hz by a sawtooth at the default pattern's step rate, once per block.
class ReferenceChain
{
public:
    ReferenceChain (double sampleRate, int channels, int blockSize) :
        rate (sampleRate),
        oversampling (static_cast<size_t> (channels), 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR)
    {
        oversampling.initProcessing (static_cast<size_t> (blockSize));
        ladder.prepare (
            { rate * 2.0, static_cast<juce::uint32> (blockSize * 2), static_cast<juce::uint32> (channels) });
        ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
        ladder.setResonance (1.0f);
    }

    void process (juce::AudioBuffer<float>& block)
    {
        phase += 6.581 * block.getNumSamples() / rate;
        const auto sweep = static_cast<float> (1.0 - (phase - std::floor (phase)));
        ladder.setCutoffFrequencyHz (100.0f + 8000.0f * sweep);
        juce::dsp::AudioBlock<float> audio (block);
        auto up = oversampling.processSamplesUp (audio);
        ladder.process (juce::dsp::ProcessContextReplacing<float> (up));
        oversampling.processSamplesDown (audio);
    }

private:
    double rate;
    juce::dsp::Oversampling<float> oversampling;
    juce::dsp::LadderFilter<float> ladder;
    double phase = 0.0;
};

// The seed of every run's noise; the many-instance runs count up from it.
inline constexpr juce::int64 kBenchmarkNoiseSeed = 7;

// The benchmarks' input: uniform noise at -6 dBFS peak, the same every run
// for the same seed.
inline juce::AudioBuffer<float> benchmarkNoise (int channels, int numSamples, juce::int64 seed = kBenchmarkNoiseSeed)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
    return buffer;
}
