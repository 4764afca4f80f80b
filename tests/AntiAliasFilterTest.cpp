/*
 * Checks the anti-alias filters by their frequency response instead of by filtering audio. A
 * FilterState is prepared for a host rate, which designs its interpolator and decimator, and
 * magnitudeDb then evaluates the designed coefficients at single frequencies. The frequencies are
 * taken relative to the ladder rate, at which these filters work, not the host rate.
 */
#include "dsp/FilterState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// Evaluates each section at z^-1 = e^(-j 2 pi f / rate) and multiplies the results, as sections in
// series do. The leading 1.0 in the denominator means that the coefficients must be normalised to
// a0 = 1. A filter without sections would read 0 dB here.
double magnitudeDb (const AntiAliasFilter& filter, double rate, double frequency)
{
    const auto z1 = std::polar (1.0, -2.0 * M_PI * frequency / rate);
    const auto z2 = z1 * z1;
    std::complex<double> response (1.0, 0.0);
    for (const auto& s : filter.sections)
        response *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    return 20.0 * std::log10 (std::abs (response));
}
} // namespace

TEST (AntiAliasFilterTest, DesignsTheCascadeForEachRate)
{
    const struct
    {
        // The edges scale with the rate within each group: 20000 Hz at 44100 is the same fraction
        // as 21768.707 Hz at 48000. From 88200 up a single section is expected instead of six.
        float rate;
        double passEdge, stopEdge;
        size_t sections;
    } cases[] = {
        { 44100, 20000.0, 22049.0, 6 }, { 48000, 21768.707, 23998.912, 6 }, { 64000, 29024.943, 31998.549, 6 },
        { 88200, 40000.0, 44098.0, 1 }, { 96000, 43537.414, 47997.824, 1 }, { 192000, 87074.828, 95995.648, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SharedRamps ramps;
        FilterState state (ramps);
        state.prepare (c.rate);
        const double rate = state.ladderRate;
        for (const auto* filter : { &state.interpolator, &state.decimator })
        {
            EXPECT_EQ (filter->sections.size(), c.sections);
            // Within 0.01 dB up to the pass edge, 90 dB down from the stop edge.
            EXPECT_GE (magnitudeDb (*filter, rate, c.passEdge - 0.01), -0.01 - 1.0e-6);
            // Measured 0.01 Hz inside each band, with 1e-6 dB to spare for rounding.
            EXPECT_LE (magnitudeDb (*filter, rate, c.stopEdge + 0.01), -90.0 + 1.0e-6);
        }
    }
}

TEST (AntiAliasFilterTest, PassesTheAudioBandAndStopsAliases)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        SharedRamps ramps;
        FilterState state (ramps);
        state.prepare (rate);
        const auto& filter = state.interpolator;
        const double designRate = state.ladderRate;
        const double passEdge = 0.45351473 * rate; // 20000 Hz at 44100 Hz

        EXPECT_NEAR (magnitudeDb (filter, designRate, 0.0), 0.0, 1.0e-9);
        // Both start on the wrong side of the expected 0 dB, so the first reading replaces them.
        double lowest = 1.0, highest = -1.0;
        for (double f = 0.0; f <= passEdge; f += 10.0)
        {
            lowest = std::min (lowest, magnitudeDb (filter, designRate, f));
            highest = std::max (highest, magnitudeDb (filter, designRate, f));
        }
        // The ripple lies above 0 dB only: the pass band must not dip below unity and may rise by
        // at most 0.01 dB.
        EXPECT_GE (lowest, -1.0e-6);
        EXPECT_LE (highest, 0.01 + 1.0e-6);
    }

    SharedRamps ramps;
    FilterState state (ramps);
    state.prepare (44100.0f);
    double loudestStop = -1000.0;
    for (double f = 22049.0; f <= 44100.0; f += 1.0)
        loudestStop = std::max (loudestStop, magnitudeDb (state.decimator, 88200.0, f));
    // Bounded from both sides: a stop band much deeper than 90 dB would mean a different design
    // from the one expected.
    EXPECT_LE (loudestStop, -90.0);
    EXPECT_GT (loudestStop, -91.0); // the elliptic stop band's lobes reach up to -90 dB
}

TEST (AntiAliasFilterTest, UndesignedFilterIsSilent)
{
    // Without prepare there are no sections, and the filter must give 0 and not pass its input
    // through.
    AntiAliasFilter filter;
    EXPECT_EQ (filter.processSample (1.0), 0.0);
}
