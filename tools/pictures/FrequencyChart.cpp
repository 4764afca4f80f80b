/*
 * Paints a chart inside a given rectangle: the title strip and margins are cut off first, and what
 * remains is the plot. Grid, curves and legend follow in that order, so later layers cover earlier
 * ones. The grid, markers and curves place themselves through the same two mappings from Hz and dB
 * to pixels, which keeps them aligned. A linearTickHz above zero switches both the horizontal
 * mapping and the tick list from logarithmic to linear. Drawing changes none of the chart's
 * fields, so the caller fills them in beforehand.
 */
#include "FrequencyChart.h"

#include <cmath>

namespace
{
constexpr int kLeftMargin = 58;
constexpr int kRightMargin = 16;
constexpr int kTopMargin = 34;
constexpr int kBottomMargin = 42;
constexpr float kCurveThickness = 2.0f;
constexpr float kLegendRow = 18.0f;
constexpr float kLegendSwatch = 22.0f;
constexpr float kMarkerLabelRow = 18.0f;
constexpr double kTicksPerDecade[] = { 1.0, 2.0, 5.0 };
} // namespace

juce::String ChartStyle::hzText (double hz)
{
    const auto whole = juce::roundToInt (hz);
    // Thousands get one decimal only when they need it: 500 gives "500", 1500 gives "1.5k" and
    // 20000 gives "20k".
    return whole >= 1000 ? juce::String (hz / 1000.0, whole % 1000 != 0 ? 1 : 0) + "k" : juce::String (whole);
}

float FrequencyChart::xOf (double hz, juce::Rectangle<float> plot) const
{
    // On the log axis equal ratios take equal widths: from 20 to 20000 Hz, 200 Hz lies a third of
    // the way along. That axis needs lowHz above zero; the linear one may start at 0.
    const auto fraction =
        linearTickHz > 0.0 ? (hz - lowHz) / (highHz - lowHz) : std::log (hz / lowHz) / std::log (highHz / lowHz);
    return plot.getX() + static_cast<float> (fraction) * plot.getWidth();
}

float FrequencyChart::yOf (double db, juce::Rectangle<float> plot) const
{
    // Pixel rows grow downwards, so highDb maps to the top edge. With a range of -60 to 30, 0 dB
    // lies 30/90, a third of the way down.
    const auto fraction = (highDb - db) / (highDb - lowDb);
    return plot.getY() + static_cast<float> (fraction) * plot.getHeight();
}

void FrequencyChart::draw (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour (ChartStyle::text);
    g.setFont (juce::FontOptions (ChartStyle::titleHeight, juce::Font::bold));
    // removeFromTop also shrinks area, so the plot computed next starts below the title.
    g.drawText (title, area.removeFromTop (kTopMargin), juce::Justification::centred);

    const auto plot =
        area.withTrimmedLeft (kLeftMargin).withTrimmedRight (kRightMargin).withTrimmedBottom (kBottomMargin).toFloat();
    g.setColour (ChartStyle::plotBackground);
    g.fillRect (plot);
    drawGrid (g, plot);
    drawCurves (g, plot);
    drawLegend (g, plot);

    g.setColour (ChartStyle::text);
    g.setFont (juce::FontOptions (ChartStyle::labelHeight));
    g.drawText ("Frequency (Hz)", plot.withY (plot.getBottom() + 20.0f).withHeight (20.0f),
                juce::Justification::centred);
    const juce::Graphics::ScopedSaveState rotated (g);
    // Turns the text a quarter circle anticlockwise about the centre of its own rectangle, so it
    // reads upwards, centred on the plot's height.
    g.addTransform (
        juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, plot.getX() - 44.0f, plot.getCentreY()));
    g.drawText ("Gain (dB)",
                juce::Rectangle<float> (plot.getX() - 44.0f - 60.0f, plot.getCentreY() - 10.0f, 120.0f, 20.0f),
                juce::Justification::centred);
}

void FrequencyChart::drawCurves (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // Confines markers and curves to the plot. The clip ends with this function, so the axis
    // labels drawn later are unaffected.
    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (plot.toNearestInt());
    for (size_t m = 0; m < markers.size(); ++m)
    {
        const auto& marker = markers[m];
        const auto x = xOf (marker.hz, plot);
        // Each label sits one row below the previous one, so captions of neighbouring markers
        // don't overlap.
        const auto labelY = plot.getY() + 4.0f + kMarkerLabelRow * static_cast<float> (m);
        g.setColour (ChartStyle::marker);
        const float dashes[] = { 4.0f, 4.0f };
        g.drawDashedLine ({ x, plot.getY(), x, plot.getBottom() }, dashes, 2);
        g.setFont (juce::FontOptions (ChartStyle::labelHeight));
        g.drawText (marker.label, juce::Rectangle<float> (x - 124.0f, labelY, 120.0f, 16.0f),
                    juce::Justification::centredRight);
    }
    for (const auto& curve : curves)
    {
        juce::Path path;
        for (size_t i = 0; i < curve.hz.size(); ++i)
        {
            // Values far outside the range, even minus infinity, are held 10 dB beyond it. The
            // path stays finite, yet still runs off the plot's edge, where the clip hides it. Each
            // curve needs a db entry for every hz entry.
            const juce::Point<float> point (xOf (curve.hz[i], plot),
                                            yOf (juce::jlimit (lowDb - 10.0, highDb + 10.0, curve.db[i]), plot));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (curve.colour);
        g.strokePath (path, juce::PathStrokeType (kCurveThickness, juce::PathStrokeType::curved));
    }
}

std::vector<double> FrequencyChart::frequencyTicks() const
{
    std::vector<double> ticks;
    if (linearTickHz > 0.0)
    {
        // Starts at the first multiple of the spacing not below lowHz: 0 to 22050 Hz at 5000 gives
        // 0, 5000, 10000, 15000 and 20000.
        for (auto hz = std::ceil (lowHz / linearTickHz) * linearTickHz; hz <= highHz; hz += linearTickHz)
            ticks.push_back (hz);
        return ticks;
    }
    // Starts at the power of ten at or below lowHz. For 20 Hz that is 10, whose first multiple
    // falls outside the range and is skipped, so the ticks begin 20, 50, 100.
    for (double decade = std::pow (10.0, std::floor (std::log10 (lowHz))); decade <= highHz; decade *= 10.0)
        for (const auto multiple : kTicksPerDecade)
            if (decade * multiple >= lowHz && decade * multiple <= highHz)
                ticks.push_back (decade * multiple);
    return ticks;
}

void FrequencyChart::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setFont (juce::FontOptions (ChartStyle::labelHeight));
    for (const auto hz : frequencyTicks())
    {
        const auto x = xOf (hz, plot);
        g.setColour (ChartStyle::grid);
        g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());
        g.setColour (ChartStyle::text);
        g.drawText (ChartStyle::hzText (hz), juce::Rectangle<float> (x - 30.0f, plot.getBottom() + 2.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
    }

    // The small allowance keeps the top line when repeated steps such as 0.1 add up to slightly
    // more than highDb.
    for (double db = std::ceil (lowDb / dbStep) * dbStep; db <= highDb + 1.0e-9; db += dbStep)
    {
        const auto y = yOf (db, plot);
        g.setColour (ChartStyle::grid);
        g.drawHorizontalLine (juce::roundToInt (y), plot.getX(), plot.getRight());
        g.setColour (ChartStyle::text);
        // Rounding leaves a tiny negative zero that would print as "-0.00".
        const auto shown = std::abs (db) < dbStep / 2.0 ? 0.0 : db;
        g.drawText (juce::String (shown, dbStep < 1.0 ? 2 : 0),
                    juce::Rectangle<float> (plot.getX() - 50.0f, y - 8.0f, 46.0f, 16.0f),
                    juce::Justification::centredRight);
    }
}

void FrequencyChart::drawLegend (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // The extra 8 pixels are the 4 trimmed from top and bottom below, so three curves need 3 * 18
    // + 8 = 62.
    const auto height = kLegendRow * static_cast<float> (curves.size()) + 8.0f;
    const auto top = legendAtTop ? plot.getY() + 8.0f : plot.getBottom() - 8.0f - height;
    auto box = juce::Rectangle<float> (plot.getRight() - legendWidth - 8.0f, top, legendWidth, height);
    g.setColour (ChartStyle::background.withAlpha (0.85f));
    g.fillRect (box);
    box.reduce (6.0f, 4.0f);
    g.setFont (juce::FontOptions (ChartStyle::labelHeight));
    for (const auto& curve : curves)
    {
        auto row = box.removeFromTop (kLegendRow);
        const auto swatch = row.removeFromLeft (kLegendSwatch);
        g.setColour (curve.colour);
        g.fillRect (swatch.withSizeKeepingCentre (swatch.getWidth(), kCurveThickness + 1.0f));
        g.setColour (ChartStyle::text);
        g.drawText (curve.label, row.withTrimmedLeft (6.0f), juce::Justification::centredLeft);
    }
}
