#pragma once

#include "processor/TalvorineAudioProcessor.h"

// JUCE and one processor, made on first use and kept until the process ends:
// libFuzzer leaves by calling exit, after JUCE's own statics are gone, so
// nothing of ours may be destroyed then.
inline TalvorineAudioProcessor& fuzzedProcessor()
{
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new TalvorineAudioProcessor();
    juce::ignoreUnused (juceInitialiser);
    return *processor;
}

// libFuzzer's entry points, which each fuzz target defines.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
