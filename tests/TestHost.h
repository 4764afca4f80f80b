#pragma once

// What the tests and the benchmark need to play host: parameter access, a
// play head whose transport the test sets, test signals and rendering in
// blocks.

#include "processor/TalvorineAudioProcessor.h"

#include <algorithm>
#include <cmath>

// Sets a parameter by its plain value, as a host's automation would.
inline void setPlain (TalvorineAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float plainValue (TalvorineAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// A host play head whose transport the test sets.
struct TestPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (beats);
        return info;
    }

    bool hasPosition = true;
    double bpm = 120.0;
    bool playing = true;
    double beats = 0.0;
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

// Runs a whole signal through the processor in blocks of the given size.
inline juce::AudioBuffer<float> renderInBlocks (TalvorineAudioProcessor& processor,
                                                const juce::AudioBuffer<float>& input, int blockSize)
{
    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }
    return output;
}
