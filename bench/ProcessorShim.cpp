// The whole processor of one build, at the benchmark's busy settings, behind
// the same plain C interface as bench/FilterShim.cpp: built into a shared
// object of its own (the talvorine-processor-shim target), so that
// bench/compare-filters.sh --processor can run two builds side by side in one
// process.

#include "processor/ParameterIds.h"
#include "processor/ProcessorProbe.h"
#include "processor/TalvorineAudioProcessor.h"
#include "tests/TestHost.h"

namespace
{
struct Shim
{
    juce::ScopedJuceInitialiser_GUI juce;
    TalvorineAudioProcessor processor;
    juce::MidiBuffer midi;
    int channels;
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) void* filterCreate (float rate, int useAvx, int blockSize,
                                                                        int channels)
{
    auto* shim = new Shim{ {}, {}, {}, channels };
    auto& processor = shim->processor;
    // The pattern sweeps a resonant 24 dB/oct low-pass.
    setPlain (processor, ParameterIds::mainResonance, 1.0f);
    setPlain (processor, ParameterIds::toneSlope, 3.0f);
    setPlain (processor, ParameterIds::toneColor, 0.0f);
    setPlain (processor, ParameterIds::modPtn, 1.0f);
    processor.setPlayConfigDetails (channels, channels, rate, blockSize);
    probe (processor).stereoFilter().setAvxAllowed (useAvx != 0);
    processor.prepareToPlay (rate, blockSize);
    return shim;
}

extern "C" __attribute__ ((visibility ("default"))) void filterProcess (void* opaque, float* left, float* right,
                                                                        const float*, const float*, int numSamples)
{
    auto* shim = static_cast<Shim*> (opaque);
    float* channels[] = { left, right };
    juce::AudioBuffer<float> buffer (channels, shim->channels, numSamples);
    shim->processor.processBlock (buffer, shim->midi);
}

extern "C" __attribute__ ((visibility ("default"))) void filterDestroy (void* opaque)
{
    delete static_cast<Shim*> (opaque);
}
