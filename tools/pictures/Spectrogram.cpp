/*
 * Turns audio into overlapping Hann-windowed FFT frames of dB levels, then paints them as a
 * picture with axes. The constructor does the analysis once; draw works backwards from the pixels,
 * converting a pixel's position to a time and a frequency, looking up the level with levelAt and
 * colouring it with colourFor. drawScale uses the same colour mapping and the same margins, so the
 * bar matches the plot when both get areas of equal top and height.
 */
#include "Spectrogram.h"

#include "FrequencyChart.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr int kFftOrder = 12;
constexpr int kFftSize = 1 << kFftOrder;
// A hop of 256 in a window of 4096 means neighbouring frames share 15/16 of their samples.
constexpr int kHop = 256;
constexpr double kLowHz = 30.0;
constexpr double kHighHz = 20000.0;
constexpr float kTopDb = 0.0f;
constexpr float kBottomDb = -90.0f;
constexpr float kScaleStepDb = 15.0f;
constexpr int kLeftMargin = 58;
constexpr int kTopMargin = 30;
constexpr int kBottomMargin = 40;
constexpr double kTickHz[] = { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 };

// Dark blue through violet and orange to pale yellow.
const juce::Colour kScale[] = { juce::Colour (0xff05060f), juce::Colour (0xff2a0f5c), juce::Colour (0xff8a1f70),
                                juce::Colour (0xffe0513a), juce::Colour (0xfff9c74f), juce::Colour (0xfffffbe0) };
} // namespace

Spectrogram::Spectrogram (const juce::AudioBuffer<float>& audio, int channel, double sampleRate) :
    rate (sampleRate), seconds (audio.getNumSamples() / sampleRate)
{
    juce::dsp::FFT fft (kFftOrder);
    juce::dsp::WindowingFunction<float> window (kFftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // A full-scale sine's peak bin: the Hann window halves the sum.
    const float fullScale = kFftSize / 4.0f;
    // JUCE's frequency-only transform works in place and needs room for twice the FFT size.
    std::vector<float> data (2 * kFftSize);

    // Only full windows are analysed, so a shorter tail is left out: 4608 samples give starts at
    // 0, 256 and 512, three frames.
    for (int start = 0; start + kFftSize <= audio.getNumSamples(); start += kHop)
    {
        // The previous transform left its results here, and the copy below refills only the first
        // half.
        std::fill (data.begin(), data.end(), 0.0f);
        std::copy_n (audio.getReadPointer (channel, start), kFftSize, data.begin());
        window.multiplyWithWindowingTable (data.data(), kFftSize);
        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        // Bins 0 to 2047 are kept; the one at exactly half the sample rate is dropped.
        std::vector<float> frame (kFftSize / 2);
        for (size_t bin = 0; bin < frame.size(); ++bin)
            frame[bin] = juce::Decibels::gainToDecibels (data[bin] / fullScale, kBottomDb);
        frames.push_back (std::move (frame));
    }
}

juce::Colour Spectrogram::colourFor (float db)
{
    // Maps the dB range onto 0 to 5 along the six colours, clamping levels outside it. For -45 dB
    // the position is 2.5, an even blend of colours 2 and 3.
    const auto position = juce::jlimit (0.0f, 1.0f, (db - kBottomDb) / (kTopDb - kBottomDb)) *
                          static_cast<float> (std::size (kScale) - 1);
    // The cap keeps index + 1 inside the table: at 0 dB the position is 5, so index stays 4 and
    // the blend is entirely the last colour.
    const auto index = std::min (static_cast<size_t> (position), std::size (kScale) - 2);
    return kScale[index].interpolatedWith (kScale[index + 1], position - static_cast<float> (index));
}

float Spectrogram::levelAt (double time, double hz) const
{
    // Frame f covers samples from f * 256 and is centred 2048 samples later, so half a window
    // comes off before dividing. At 48 kHz, 1 s gives 179.5 and picks frame 179. Times before the
    // first centre or after the last one clamp to the end frames.
    const auto frame = juce::jlimit<int> (0, static_cast<int> (frames.size()) - 1,
                                          static_cast<int> ((time * rate - kFftSize / 2.0) / kHop));
    // The bin is fractional, and the level is interpolated in dB between its neighbours: 1000 Hz
    // at 48 kHz is bin 85.33, a third of the way from 85 to 86.
    const auto bin = hz * kFftSize / rate;
    const auto low = static_cast<size_t> (bin);
    const auto& levels = frames[static_cast<size_t> (frame)];
    // Frequencies beyond the last bin take its level. The axis reaches 20 kHz, which at a 32 kHz
    // sample rate would be bin 2560.
    if (low + 1 >= levels.size())
        return levels.back();
    const auto fraction = static_cast<float> (bin - static_cast<double> (low));
    return levels[low] + (levels[low + 1] - levels[low]) * fraction;
}

void Spectrogram::draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const
{
    g.setColour (ChartStyle::text);
    g.setFont (juce::FontOptions (ChartStyle::titleHeight, juce::Font::bold));
    g.drawText (title, area.removeFromTop (kTopMargin), juce::Justification::centred);

    const auto plot = area.withTrimmedLeft (kLeftMargin).withTrimmedBottom (kBottomMargin);
    // y grows downwards, so the fraction is counted from the bottom edge. Halfway up is the
    // geometric mean of the limits, about 775 Hz.
    const auto yToHz = [&] (int y)
    {
        const auto fraction = static_cast<double> (plot.getBottom() - y) / plot.getHeight();
        return kLowHz * std::pow (kHighHz / kLowHz, fraction);
    };

    // The image needs no clearing, since the loops set each of its pixels. Its coordinates start
    // at 0, which is why plot.getY() is added back for yToHz.
    juce::Image pixels (juce::Image::RGB, plot.getWidth(), plot.getHeight(), false);
    for (int x = 0; x < plot.getWidth(); ++x)
        for (int y = 0; y < plot.getHeight(); ++y)
            pixels.setPixelAt (x, y, colourFor (levelAt (seconds * x / plot.getWidth(), yToHz (plot.getY() + y))));
    g.drawImageAt (pixels, plot.getX(), plot.getY());

    g.setFont (juce::FontOptions (ChartStyle::labelHeight));
    for (const auto hz : kTickHz)
    {
        // The inverse of yToHz; change both together or the labels drift from the picture.
        const auto y = plot.getBottom() -
                       juce::roundToInt (std::log (hz / kLowHz) / std::log (kHighHz / kLowHz) * plot.getHeight());
        g.setColour (ChartStyle::text);
        g.drawText (ChartStyle::hzText (hz), juce::Rectangle<int> (plot.getX() - 50, y - 8, 46, 16),
                    juce::Justification::centredRight);
        g.drawHorizontalLine (y, static_cast<float> (plot.getX() - 3), static_cast<float> (plot.getX()));
    }
    for (int second = 0; second <= static_cast<int> (seconds); ++second)
    {
        const auto x = plot.getX() + juce::roundToInt (second / seconds * plot.getWidth());
        g.drawVerticalLine (x, static_cast<float> (plot.getBottom()), static_cast<float> (plot.getBottom() + 3));
        g.drawText (juce::String (second), juce::Rectangle<int> (x - 20, plot.getBottom() + 4, 40, 16),
                    juce::Justification::centred);
    }
    g.drawText ("Time (s)", plot.withY (plot.getBottom() + 20).withHeight (20), juce::Justification::centred);
    // Restores the unrotated context when draw returns. The rotation pivots on the centre of the
    // label's rectangle, so the text turns in place and reads upwards.
    const juce::Graphics::ScopedSaveState rotated (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi,
                                                     static_cast<float> (plot.getX() - 44),
                                                     static_cast<float> (plot.getCentreY())));
    g.drawText ("Frequency (Hz)", juce::Rectangle<int> (plot.getX() - 44 - 70, plot.getCentreY() - 10, 140, 20),
                juce::Justification::centred);
}

void Spectrogram::drawScale (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto bar = area.withTrimmedTop (kTopMargin).withTrimmedBottom (kBottomMargin).removeFromLeft (16);
    for (int y = bar.getY(); y < bar.getBottom(); ++y)
    {
        const auto fraction = static_cast<float> (bar.getBottom() - y) / static_cast<float> (bar.getHeight());
        g.setColour (colourFor (kBottomDb + fraction * (kTopDb - kBottomDb)));
        g.fillRect (bar.getX(), y, bar.getWidth(), 1);
    }
    g.setColour (ChartStyle::text);
    g.setFont (juce::FontOptions (ChartStyle::labelHeight));
    // Steps of 15 are exact in float, so the loop lands on 0 and draws that label too.
    for (float db = kBottomDb; db <= kTopDb; db += kScaleStepDb)
    {
        const auto y = bar.getBottom() - juce::roundToInt ((db - kBottomDb) / (kTopDb - kBottomDb) *
                                                           static_cast<float> (bar.getHeight()));
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<int> (bar.getRight() + 4, y - 8, 40, 16),
                    juce::Justification::centredLeft);
    }
    g.drawText ("dB", juce::Rectangle<int> (bar.getX(), bar.getY() - 22, 40, 16), juce::Justification::centredLeft);
}
