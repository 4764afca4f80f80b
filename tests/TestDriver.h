#pragma once

// A BlockDriver played as the processor plays it, for tests of the signal
// path that need no JUCE host: one snapshot of the 24 values (the defaults
// until a test sets one), a transport the test sets, denormals flushed
// around every block.

#include "dsp/BlockDriver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

// Every parameter at its default, as a fresh processor reads them.
inline BlockDriver::Snapshot defaultValues()
{
    BlockDriver::Snapshot values{};
    for (const auto& definition : ParameterIds::table)
        values[definition.index] = definition.defaultValue;
    return values;
}

struct TestDriver
{
    explicit TestDriver (float hostRate) { driver.prepare (hostRate); }

    // Sets a parameter by its plain value for the blocks to come.
    void set (ParameterIds::Index index, float plain) { values[index] = plain; }

    // The first numChannels (at most two) channels of the block, in place.
    void process (juce::AudioBuffer<float>& block, int numChannels = 2)
    {
        const juce::ScopedNoDenormals noDenormals;
        driver.process (block.getArrayOfWritePointers(), std::min ({ numChannels, block.getNumChannels(), 2 }),
                        block.getNumSamples(), values, transport);
    }

    // A whole signal in blocks of the given size.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize, int numChannels = 2)
    {
        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            process (block, numChannels);
        }
        return output;
    }

    BlockDriver driver;
    BlockDriver::Snapshot values = defaultValues();
    HostTransport transport;
};
