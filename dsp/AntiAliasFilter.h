#pragma once

#include <vector>

// One biquad of the cascade; a0 is always 1 and only kept for readability.
struct FilterSection
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

// Transposed direct form II delays of one section.
struct SectionState
{
    double z1 = 0.0, z2 = 0.0;
};

// Steep elliptic low-pass around the oversampled ladder, run in double
// precision so that its 90 dB of stop band survive rounding.
struct AntiAliasFilter
{
    static constexpr int kEllipticKind = 3;

    // Allocates: call from prepare only.
    void design (float rate, float passEdge, float stopEdge);
    double processSample (double input) noexcept;
    // Clears the sections' delays; the design stays.
    void reset() noexcept;
    bool stateIsFinite() const noexcept;

    double designRate = 48000.0;
    int kind = 0;
    double passEdgeHz = 20000.0;
    double stopEdgeHz = 22000.0;
    double passbandDb = -1.0;
    double stopbandDb = -120.0;
    std::vector<FilterSection> sections;
    std::vector<SectionState> states;
};
