// The stereo filter of one build behind a plain C interface, built into a
// shared object by bench/compare-filters.sh so that two builds of the filter
// can run side by side in one process.

#include "dsp/StereoFilter.h"

namespace
{
// Resonance 1 and a 24 dB/oct low-pass, held from the start.
constexpr float kFeedback = 4.0f;
constexpr float kColour = 0.0f, kSlope = 3.0f;

// The filter with the ramps its glides write into, in builds where they are
// shared, so that the shim builds against older sources too.
#if __has_include("dsp/SharedRamp.h")
struct Filter
{
    SharedRamps ramps;
    StereoFilter stereo{ ramps };
};
#else
struct Filter
{
    StereoFilter stereo;
};
#endif
} // namespace

// The plain C interface that bench/CompareFilters.cpp finds with dlsym.
extern "C"
{
    void* filterCreate (float rate, int useAvx, int blockSize, int channels);
    void filterProcess (void* filter, float* left, float* right, const float* leftCutoffs, const float* rightCutoffs,
                        int numSamples);
    void filterDestroy (void* filter);
}

extern "C" __attribute__ ((visibility ("default"))) void* filterCreate (float rate, int useAvx, int, int channels)
{
    // The stereo filter has two channels or none.
    if (channels != 2)
        return nullptr;
    auto* filter = new Filter;
    auto& stereo = filter->stereo;
    stereo.setAvxAllowed (useAvx != 0);
    // Preparing puts the glides at their targets.
    stereo.setFeedback (kFeedback);
    stereo.setResponseWeights (computeResponseWeights (kColour, kSlope));
    stereo.prepare (rate);
    return filter;
}

extern "C" __attribute__ ((visibility ("default"))) void filterProcess (void* filter, float* left, float* right,
                                                                        const float* leftCutoffs,
                                                                        const float* rightCutoffs, int numSamples)
{
    static_cast<Filter*> (filter)->stereo.process (left, right, leftCutoffs, rightCutoffs, numSamples);
}

extern "C" __attribute__ ((visibility ("default"))) void filterDestroy (void* filter)
{
    delete static_cast<Filter*> (filter);
}
