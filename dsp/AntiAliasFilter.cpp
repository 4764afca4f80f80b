#include "dsp/AntiAliasFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPassbandDb = -0.01f;
constexpr double kStopbandDb = -90.0;

FilterSection toSection (const juce::dsp::IIR::Coefficients<double>& coefficients)
{
    // JUCE keeps b0, b1, [b2,] a1, [a2] normalised by a0.
    const double* c = coefficients.getRawCoefficients();
    if (coefficients.getFilterOrder() == 1)
        return { c[0], c[1], 0.0, 1.0, c[2], 0.0 };
    return { c[0], c[1], c[2], 1.0, c[3], c[4] };
}
} // namespace

void AntiAliasFilter::design (float rate, float passEdge, float stopEdge)
{
    designRate = rate;
    kind = kEllipticKind;
    passEdgeHz = passEdge;
    stopEdgeHz = stopEdge;
    passbandDb = kPassbandDb;
    stopbandDb = kStopbandDb;

    const auto designed = juce::dsp::FilterDesign<double>::designIIRLowpassHighOrderEllipticMethod (
        (passEdgeHz + stopEdgeHz) / 2.0, designRate, (stopEdgeHz - passEdgeHz) / designRate, passbandDb, stopbandDb);

    sections.clear();
    for (const auto* coefficients : designed)
        sections.push_back (toSection (*coefficients));
    states.assign (sections.size(), SectionState{});
}

double AntiAliasFilter::processSample (double input) noexcept
{
    if (sections.empty())
        return 0.0;

    double u = input;
    for (size_t s = 0; s < sections.size(); ++s)
    {
        const auto& c = sections[s];
        auto& z = states[s];
        const double y = c.b0 * u + z.z1;
        z.z1 = c.b1 * u - c.a1 * y + z.z2;
        z.z2 = c.b2 * u - c.a2 * y;
        u = y;
    }
    return u;
}

void AntiAliasFilter::reset() noexcept
{
    std::fill (states.begin(), states.end(), SectionState{});
}

bool AntiAliasFilter::stateIsFinite() const noexcept
{
    // Zero times a finite value is zero and times anything else NaN, so one
    // sum without branches tells for all delays.
    double zeroUnlessNonFinite = 0.0;
    for (const auto& z : states)
        zeroUnlessNonFinite += z.z1 * 0.0 + z.z2 * 0.0;
    return std::isfinite (zeroUnlessNonFinite);
}
