/*
 * Builds a low-pass as a chain of second-order sections and runs samples through it one at a time.
 * Each section holds coefficients and delays together, so design replaces both, while reset clears
 * the delays alone.
 */
#include "dsp/AntiAliasFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr float kPassbandDb = -0.01f;
constexpr double kStopbandDb = -90.0;

Biquad<double> toSection (const juce::dsp::IIR::Coefficients<double>& coefficients)
{
    // JUCE keeps b0, b1, [b2,] a1, [a2] normalised by a0.
    const double* c = coefficients.getRawCoefficients();
    // A first-order section stores three values, so c[2] is a1 here and c[3] would lie past the
    // end.
    if (coefficients.getFilterOrder() == 1)
        return { c[0], c[1], 0.0, c[2], 0.0, 0.0, 0.0 };
    return { c[0], c[1], c[2], c[3], c[4], 0.0, 0.0 };
}
} // namespace

void AntiAliasFilter::design (float rate, float passEdge, float stopEdge)
{
    const double designRate = rate;
    const double passEdgeHz = passEdge;
    const double stopEdgeHz = stopEdge;
    // Edges of 20000 and 24000 Hz at a rate of 96000 give a centre of 22000 Hz and a width of
    // 0.0417.
    const auto designed = juce::dsp::FilterDesign<double>::designIIRLowpassHighOrderEllipticMethod (
        (passEdgeHz + stopEdgeHz) / 2.0, designRate, (stopEdgeHz - passEdgeHz) / designRate, kPassbandDb, kStopbandDb);

    sections.clear();
    for (const auto* coefficients : designed)
        sections.push_back (toSection (*coefficients));
}

double AntiAliasFilter::processSample (double input) noexcept
{
    // An empty cascade would pass the input through unfiltered.
    if (sections.empty())
        return 0.0;

    double u = input;
    for (auto& section : sections)
        u = section.step (u);
    return u;
}

void AntiAliasFilter::reset() noexcept
{
    for (auto& section : sections)
        section.reset();
}

bool AntiAliasFilter::stateIsFinite() const noexcept
{
    // One test a delay, joined without branches and without a chain of
    // additions that each wait for the one before.
    bool finite = true;
    for (const auto& section : sections)
    {
        finite &= std::isfinite (section.z1);
        finite &= std::isfinite (section.z2);
    }
    return finite;
}

bool AntiAliasFilter::isQuietWithin (double level) const noexcept
{
    bool quiet = true;
    // z2 reaches the output a sample after z1, so a small z1 alone could hide ringing still to
    // come.
    for (const auto& section : sections)
        quiet &= std::abs (section.z1) <= level && std::abs (section.z2) <= level;
    return quiet;
}
