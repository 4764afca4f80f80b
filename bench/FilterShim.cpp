// The stereo filter of one build behind a plain C interface, built into a
// shared object by bench/compare-filters.sh so that two builds of the filter
// can run side by side in one process.

#include "dsp/StereoFilter.h"

namespace
{
// Resonance 1 and a 24 dB/oct low-pass, held from the start.
constexpr float kFeedback = 4.0f;
constexpr float kColour = 0.0f, kSlope = 3.0f;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) void* filterCreate (float rate, int useAvx, int, int channels)
{
    // The stereo filter has two channels or none.
    if (channels != 2)
        return nullptr;
    auto* filter = new StereoFilter;
    filter->setAvxAllowed (useAvx != 0);
    filter->setFeedback (kFeedback);
    filter->setResponseWeights (computeResponseWeights (kColour, kSlope));
    // Preparing puts the controls at their targets, without a glide.
    filter->prepare (rate);
    return filter;
}

extern "C" __attribute__ ((visibility ("default"))) void filterProcess (void* filter, float* left, float* right,
                                                                        const float* leftCutoffs,
                                                                        const float* rightCutoffs, int numSamples)
{
    static_cast<StereoFilter*> (filter)->process (left, right, leftCutoffs, rightCutoffs, numSamples);
}

extern "C" __attribute__ ((visibility ("default"))) void filterDestroy (void* filter)
{
    delete static_cast<StereoFilter*> (filter);
}
