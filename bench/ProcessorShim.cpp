// The whole processor of one build, at the benchmark's busy settings, behind
// the same plain C interface as bench/FilterShim.cpp: built into a shared
// object of its own (the talvorine-processor-shim target), so that
// bench/compare-filters.sh --processor can run two builds side by side in one
// process.

#include "bench/BenchProcessor.h"

// The plain C interface that bench/CompareFilters.cpp finds with dlsym.
extern "C"
{
    void* filterCreate (float rate, int useAvx, int blockSize, int channels);
    void filterProcess (void* filter, float* left, float* right, const float* leftCutoffs, const float* rightCutoffs,
                        int numSamples);
    void filterDestroy (void* filter);
}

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
    setBusySettings (shim->processor);
    prepareForBenchmark (shim->processor, rate, channels, blockSize, useAvx != 0);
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
