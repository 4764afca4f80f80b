#pragma once

// What the tests, the benchmark and the picture tool need to play host:
// parameter access, a play head whose transport the caller sets, test
// signals and rendering in blocks.

#include "processor/TalvorineAudioProcessor.h"

#include <algorithm>
#include <cmath>

// Sets a parameter by its plain value, as a host's automation would.
inline void setPlain (TalvorineAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.valueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float plainValue (TalvorineAudioProcessor& processor, const char* id)
{
    return processor.valueTreeState().getRawParameterValue (id)->load();
}

// A host play head whose transport the caller sets. Given a rate, it also
// moves on with the samples rendered, as a playing host's does.
struct TestPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        if (hasSongPosition)
            info.setPpqPosition (samples == 0 ? beats : beats + static_cast<double> (samples) / rate * bpm / 60.0);
        info.setTimeInSamples (samples);
        return info;
    }

    bool hasPosition = true;
    // Whether the position includes the song position in beats.
    bool hasSongPosition = true;
    double bpm = 120.0;
    bool playing = true;
    double beats = 0.0;
    double rate = 44100.0;
    juce::int64 samples = 0;
};

// A 220 Hz sine on every channel.
inline juce::AudioBuffer<float> sineBuffer (int channels, int numSamples, double rate, float amplitude = 0.25f)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (
                c, i,
                amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate)));
    return buffer;
}

// Uniform noise in -0.5 .. 0.5 on every channel, the same for the same seed.
inline juce::AudioBuffer<float> noiseBuffer (int channels, int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

// Runs a whole signal through the processor in blocks of the given size,
// moving the play head, where there is one, on by every block.
inline juce::AudioBuffer<float> renderInBlocks (TalvorineAudioProcessor& processor,
                                                const juce::AudioBuffer<float>& input, int blockSize,
                                                TestPlayHead* playHead = nullptr)
{
    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.processBlock (block, midi);
        if (playHead != nullptr)
            playHead->samples += n;
    }
    return output;
}
