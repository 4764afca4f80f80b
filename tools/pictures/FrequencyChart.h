#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One measured curve: gain in dB at each frequency in Hz.
struct ChartCurve
{
    juce::String label;
    juce::Colour colour;
    std::vector<double> hz;
    std::vector<double> db;
};

// A vertical line with a caption, e.g. a filter's band edge.
struct ChartMarker
{
    double hz;
    juce::String label;
};

// Draws curves on a frequency (log, or linear when a tick spacing is given)
// against dB grid with labelled axes, a title and a legend.
class FrequencyChart
{
public:
    juce::String title;
    double lowHz = 20.0, highHz = 20000.0;
    double linearTickHz = 0.0; // above 0: a linear frequency axis with ticks this far apart
    double lowDb = -60.0, highDb = 30.0, dbStep = 10.0;
    std::vector<ChartCurve> curves;
    std::vector<ChartMarker> markers;
    bool legendAtTop = false;
    float legendWidth = 170.0f;

    void draw (juce::Graphics& g, juce::Rectangle<int> area) const;

private:
    float xOf (double hz, juce::Rectangle<float> plot) const;
    float yOf (double db, juce::Rectangle<float> plot) const;
    std::vector<double> frequencyTicks() const;
    void drawCurves (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawLegend (juce::Graphics& g, juce::Rectangle<float> plot) const;
};

// Colours and text sizes every picture shares.
namespace ChartStyle
{
inline const juce::Colour background{ 0xff14161a };
inline const juce::Colour plotBackground{ 0xff1c1f24 };
inline const juce::Colour grid{ 0xff3a3f47 };
inline const juce::Colour text{ 0xffd8dce2 };
inline const juce::Colour marker{ 0xff9aa3ad };
constexpr float titleHeight = 20.0f;
constexpr float labelHeight = 14.0f;

// Tick labels: "20", "1k", "10k".
juce::String hzText (double hz);
} // namespace ChartStyle
