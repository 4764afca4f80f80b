#pragma once

#include "dsp/Biquad.h"

#include <vector>

// Steep elliptic low-pass around the oversampled ladder, run in double
// precision so that its 90 dB of stop band survive rounding.
struct AntiAliasFilter
{
    // Allocates: call from prepare only.
    void design (float rate, float passEdge, float stopEdge);
    double processSample (double input) noexcept;
    // Clears the sections' delays; the design stays.
    void reset() noexcept;
    bool stateIsFinite() const noexcept;
    // Whether every delay lies within level (NaN does not).
    bool isQuietWithin (double level) const noexcept;

    // The cascade in order, each section with its coefficients (normalised
    // so that a0 is 1) and its delays.
    std::vector<Biquad<double>> sections;
};
