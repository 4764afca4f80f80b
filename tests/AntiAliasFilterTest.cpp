#include "dsp/FilterEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
double magnitudeDb (const AntiAliasFilter& filter, double frequency)
{
    const auto z1 = std::polar (1.0, -2.0 * M_PI * frequency / filter.designRate);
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
        FilterEngine engine;
        engine.prepare (c.rate);
        for (const auto* filter : { &engine.upsampler, &engine.downsampler })
        {
            EXPECT_EQ (filter->kind, AntiAliasFilter::kEllipticKind);
            EXPECT_EQ (filter->designRate, static_cast<double> (engine.oversampledRate));
            EXPECT_NEAR (filter->passEdgeHz, c.passEdge, 0.01);
            EXPECT_NEAR (filter->stopEdgeHz, c.stopEdge, 0.01);
            EXPECT_EQ (filter->passbandDb, static_cast<double> (-0.01f));
            EXPECT_EQ (filter->stopbandDb, -90.0);
            EXPECT_EQ (filter->sections.size(), c.sections);
            EXPECT_EQ (filter->states.size(), c.sections);
            for (const auto& s : filter->sections)
                EXPECT_EQ (s.a0, 1.0);
        }
    }
}

TEST (AntiAliasFilterTest, PassesTheAudioBandAndStopsAliases)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        FilterEngine engine;
        engine.prepare (rate);
        const auto& filter = engine.upsampler;

        EXPECT_NEAR (magnitudeDb (filter, 0.0), 0.0, 1.0e-9);
        double lowest = 1.0, highest = -1.0;
        for (double f = 0.0; f <= filter.passEdgeHz; f += 10.0)
        {
            lowest = std::min (lowest, magnitudeDb (filter, f));
            highest = std::max (highest, magnitudeDb (filter, f));
        }
        EXPECT_GE (lowest, -1.0e-6);
        EXPECT_LE (highest, 0.01 + 1.0e-6);
    }

    FilterEngine engine;
    engine.prepare (44100.0f);
    double loudestStop = -1000.0;
    for (double f = 22049.0; f <= 44100.0; f += 1.0)
        loudestStop = std::max (loudestStop, magnitudeDb (engine.downsampler, f));
    EXPECT_LE (loudestStop, -90.0);
    EXPECT_GT (loudestStop, -91.0); // the elliptic stop band's lobes reach up to -90 dB
}

TEST (AntiAliasFilterTest, UndesignedFilterIsSilent)
{
    AntiAliasFilter filter;
    EXPECT_EQ (filter.processSample (1.0), 0.0);
}
