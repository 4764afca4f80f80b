// Draws what the filter does, measured through the processor itself: the
// magnitude responses of the tone grid, the anti-alias filters, and the
// demo loop's spectrum before and after a preset.
//   talvorine-pictures OUTPUT_FOLDER

#include "DemoLoop.h"
#include "FactoryPresets.h"
#include "FrequencyChart.h"
#include "SineProbe.h"
#include "Spectrogram.h"
#include "dsp/BlockDriver.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace
{
constexpr double kHostRate = 44100.0;
constexpr int kBlockSize = 256;
// At 44.1 kHz in blocks of 256 this comes to 173 blocks, since the settling loop runs whole blocks
// until it has passed 44100 samples.
constexpr double kSmootherSettleSeconds = 1.0;
// From 20 Hz to 20 kHz is just under ten octaves, so a response curve has about 240 points.
constexpr int kPointsPerOctave = 24;
constexpr double kLowestHz = 20.0;
constexpr double kHighestHz = 20000.0;
// A cutoff of about 1 kHz.
constexpr float kMeasuredFrequencyControl = 0.33f;
// Each value gives one picture, and its first decimal goes into the file name, so two values that
// round alike would overwrite each other.
constexpr float kResonances[] = { 0.0f, 0.9f };
// Indexed together with kCurveColours, which needs at least as many entries.
constexpr float kColours[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
// The index is the slope value handed to the processor, so the order here must follow the
// parameter's own.
const char* const kSlopeNames[] = { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" };
const juce::Colour kCurveColours[] = { juce::Colour (0xff4ea8de), juce::Colour (0xff56cfa5), juce::Colour (0xffe9d758),
                                       juce::Colour (0xfff28f3b), juce::Colour (0xffe84a6f) };
constexpr double kAntiAliasStepHz = 50.0;
constexpr double kAntiAliasTickHz = 5000.0;
constexpr float kWideLegend = 250.0f;
// Measured frequencies stay just below half the rate.
constexpr double kHighestFractionOfRate = 0.499;
// A preset of exactly this name has to exist in the built-in source.
constexpr const char* kSpectrogramPreset = "Triplet Sweep";
// Eight beats at the demo tempo of 120 BPM.
constexpr double kSpectrogramSeconds = 4.0;
constexpr double kDemoTempo = 120.0;
constexpr int kHeaderHeight = 44;
constexpr int kPictureWidth = 1400;
constexpr int kChartPictureHeight = 1000;
constexpr int kSpectrogramPictureHeight = 900;

using Settings = std::vector<std::pair<const char*, float>>;

// The pattern, the envelope and the drift held still, so that only the
// filter's own response remains.
Settings steadyFilter (float colour, int slope, float resonance, float frequency)
{
    namespace id = ParameterIds;
    return { { id::modPtn, 0.0f },
             { id::modEnv, 0.0f },
             { id::envSens, 0.0f },
             { id::drift, 0.0f },
             { id::toneColor, colour },
             { id::toneSlope, static_cast<float> (slope) },
             { id::mainResonance, resonance },
             { id::mainFrequency, frequency } };
}

// Builds a new processor for each curve, so no filter state or half-finished smoothing carries
// over from the previous measurement.
std::vector<double> measureProcessor (const Settings& settings, const std::vector<double>& frequencies)
{
    TalvorineAudioProcessor processor;
    // The settings go in before prepareToPlay, and the silent blocks after it give the smoothed
    // controls time to arrive before the first probe tone.
    for (const auto& [id, plain] : settings)
        setPlain (processor, id, plain);
    processor.prepareToPlay (kHostRate, kBlockSize);

    juce::MidiBuffer midi;
    const auto process = [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); };
    juce::AudioBuffer<float> silence (2, kBlockSize);
    for (int done = 0; done < static_cast<int> (kSmootherSettleSeconds * kHostRate); done += kBlockSize)
    {
        // The processor writes its output into the same buffer, so it has to be cleared again
        // before each pass to keep the input silent.
        silence.clear();
        process (silence);
    }
    // The probe calls back into the local processor through a lambda that holds references, so the
    // measurement must finish before this function returns.
    return SineProbe (kHostRate, process).measureDb (frequencies);
}

// The figures the README quotes, printed beside each picture.
void printSummary (const ChartCurve& curve)
{
    // Needs a curve with at least one point, as front() and the peak lookup both read an element.
    // Of several equal peaks the lowest frequency is reported.
    const auto peak = std::max_element (curve.db.begin(), curve.db.end()) - curve.db.begin();
    std::cout << "  " << curve.label << ": " << juce::String (curve.db.front(), 2) << " dB at "
              << juce::String (curve.hz.front(), 0) << " Hz, peak "
              << juce::String (curve.db[static_cast<size_t> (peak)], 2) << " dB at "
              << juce::String (curve.hz[static_cast<size_t> (peak)], 0) << " Hz\n";
}

// The largest deviation from 0 dB up to the pass edge and, where the curve
// reaches it, the least attenuation from the stop edge up.
void printBandSummary (const ChartCurve& curve, double passEdgeHz, double stopEdgeHz)
{
    // Points between the two edges belong to neither figure. In the stop band the smallest
    // attenuation wins: readings of -95 and then -90 dB start the value at 95 and lower it to 90.
    double passDeviation = 0.0;
    std::optional<double> stopAttenuation;
    for (size_t i = 0; i < curve.hz.size(); ++i)
        if (curve.hz[i] <= passEdgeHz)
            passDeviation = std::max (passDeviation, std::abs (curve.db[i]));
        else if (curve.hz[i] >= stopEdgeHz)
            stopAttenuation = std::min (stopAttenuation.value_or (-curve.db[i]), -curve.db[i]);
    std::cout << "  " << curve.label << ": within " << juce::String (passDeviation, 3) << " dB up to "
              << juce::String (passEdgeHz, 0) << " Hz";
    // Still empty when the curve ends below the stop edge, as can happen with one measured only up
    // to half the host rate; the line then gives the pass band alone.
    if (stopAttenuation)
        std::cout << ", at least " << juce::String (*stopAttenuation, 1) << " dB down from "
                  << juce::String (stopEdgeHz, 0) << " Hz";
    std::cout << "\n";
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A juce::FileOutputStream opens an existing file at its end, so without this the new picture
    // would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const bool written = stream.openedOk() && png.writeImageToStream (image, stream);
    std::cout << (written ? "Wrote " : "Could not write ") << file.getFullPathName() << "\n";
    return written;
}

juce::Image blankPicture (int width, int height, const juce::String& heading)
{
    // juce::Image is a handle to shared pixels, so what is drawn through this Graphics is in the
    // picture returned, and callers add their panels with a Graphics of their own.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ChartStyle::background);
    g.setColour (ChartStyle::text);
    g.setFont (juce::FontOptions (ChartStyle::titleHeight + 4.0f, juce::Font::bold));
    g.drawText (heading, juce::Rectangle<int> (0, 0, width, kHeaderHeight), juce::Justification::centred);
    return image;
}

bool drawResponseGrid (float resonance, const juce::File& file)
{
    // One list serves every curve and is stored with each, which keeps the hz and db vectors the
    // same length.
    const auto frequencies = SineProbe::logSpaced (kLowestHz, kHighestHz, kPointsPerOctave);
    auto image =
        blankPicture (kPictureWidth, kChartPictureHeight,
                      "Magnitude response at resonance " + juce::String (resonance, 1) + ", frequency control " +
                          juce::String (kMeasuredFrequencyControl, 2) + " (cutoff about 1 kHz)");
    juce::Graphics g (image);
    const auto panels = image.getBounds().withTrimmedTop (kHeaderHeight).reduced (8);

    for (int slope = 0; slope < 4; ++slope)
    {
        FrequencyChart chart;
        chart.title = juce::String ("TONE Slope ") + kSlopeNames[slope];
        chart.lowDb = -80.0;
        chart.highDb = 40.0;
        chart.legendAtTop = true;
        for (size_t c = 0; c < std::size (kColours); ++c)
        {
            // Each curve is a full measurement with its own settling time, so a picture takes 4
            // slopes times 5 colours, or 20 of them.
            chart.curves.push_back (
                { "TONE Color " + juce::String (kColours[c], 2), kCurveColours[c], frequencies,
                  measureProcessor (steadyFilter (kColours[c], slope, resonance, kMeasuredFrequencyControl),
                                    frequencies) });
        }
        std::cout << chart.title << ", resonance " << resonance << ":\n";
        for (const auto& curve : chart.curves)
            printSummary (curve);
        // Slopes 0 to 3 fill the grid row by row: slope 2 gives column 0, row 1, the lower left.
        // The panel area is 1384 by 940 from (8, 52), so slope 3 starts at (700, 522) and is 692
        // by 470 before its margin.
        const auto column = slope % 2, row = slope / 2;
        chart.draw (g, juce::Rectangle<int> (panels.getX() + column * panels.getWidth() / 2,
                                             panels.getY() + row * panels.getHeight() / 2, panels.getWidth() / 2,
                                             panels.getHeight() / 2)
                           .reduced (8));
    }
    return writePng (image, file);
}

// One of the processor's own anti-alias filters, as its signal path designs
// them for 44.1 kHz, both in series, and the whole plug-in with the ladder
// wide open.
bool drawAntiAlias (const juce::File& file)
{
    // Prepared only to have the filters designed for the host rate; no audio runs through it. The
    // reference below points into the driver, which must therefore outlive the measurements.
    BlockDriver driver;
    driver.prepare (static_cast<float> (kHostRate));
    const auto& left = driver.filter().state (0);
    const double oversampledRate = left.ladderRate;
    const double passEdge = antiAliasPassEdge (static_cast<float> (kHostRate));
    const double stopEdge = antiAliasStopEdge (static_cast<float> (kHostRate));

    // Takes the filters by value, so every probe runs on its own copies and leaves the driver's
    // untouched. The returned function is mutable because filter state has to carry on from one
    // block to the next. Only channel 0 is filtered.
    const auto throughFilters = [] (std::vector<AntiAliasFilter> filters)
    {
        return [filters] (juce::AudioBuffer<float>& block) mutable
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                double value = block.getSample (0, i);
                // Each filter's output feeds the next, in the order of the list, and stays in
                // double until the sample is stored.
                for (auto& filter : filters)
                    value = filter.processSample (value);
                block.setSample (0, i, static_cast<float> (value));
            }
        };
    };
    // Frequency control 0 stops the ladder; colour 1 then passes its input.
    const auto open = steadyFilter (1.0f, 0, 0.0f, 0.0f);
    // Takes two frequency lists because the bare filters run at the ladder's rate while the whole
    // plug-in runs at the host rate, and its list must stay below 22050 Hz.
    const auto measureCurves = [&] (const std::vector<double>& oversampled, const std::vector<double>& host)
    {
        return std::vector<ChartCurve>{
            { "One anti-alias filter", kCurveColours[0], oversampled,
              SineProbe (oversampledRate, throughFilters ({ left.interpolator })).measureDb (oversampled) },
            { "Up- and down-sampling filters", kCurveColours[2], oversampled,
              SineProbe (oversampledRate, throughFilters ({ left.interpolator, left.decimator }))
                  .measureDb (oversampled) },
            { "Whole plug-in, ladder open", kCurveColours[4], host, measureProcessor (open, host) },
        };
    };
    // For the host rate this gives 22005.9 Hz, just short of the 22050 Hz limit.
    const auto highest = [] (double rate) { return kHighestFractionOfRate * rate; };

    auto image = blankPicture (kPictureWidth, kChartPictureHeight,
                               "Anti-alias filters at 44.1 kHz: the ladder runs at " +
                                   juce::String (oversampledRate / 1000.0, 1) + " kHz");
    juce::Graphics g (image);
    auto panels = image.getBounds().withTrimmedTop (kHeaderHeight).reduced (8);

    FrequencyChart full;
    full.title = "Up to half the ladder's rate";
    // Zero works here because the tick spacing below makes the axis linear; a logarithmic one has
    // no place for it. The first measured point is at 50 Hz.
    full.lowHz = 0.0;
    full.highHz = oversampledRate / 2.0;
    full.linearTickHz = kAntiAliasTickHz;
    full.legendWidth = kWideLegend;
    full.lowDb = -140.0;
    full.highDb = 10.0;
    full.curves =
        measureCurves (SineProbe::linearSpaced (kAntiAliasStepHz, highest (oversampledRate), kAntiAliasStepHz),
                       SineProbe::linearSpaced (kAntiAliasStepHz, highest (kHostRate), kAntiAliasStepHz));
    full.markers = { { passEdge, "pass band ends" }, { stopEdge, "stop band starts" } };
    // removeFromTop also shrinks panels, which leaves the lower half for the detail chart. The
    // order of the two draw calls therefore decides which chart is on top.
    full.draw (g, panels.removeFromTop (panels.getHeight() / 2).reduced (8));
    std::cout << "Anti-alias filters:\n";
    // The printed figures come from these evenly spaced curves, not from the detail chart, whose
    // points stop below half the host rate.
    for (const auto& curve : full.curves)
        printBandSummary (curve, passEdge, stopEdge);

    // linearTickHz keeps its default of 0, so this axis is logarithmic and starts at the default
    // 20 Hz.
    FrequencyChart detail;
    detail.title = "Pass band in detail";
    detail.highHz = kHostRate / 2.0;
    detail.lowDb = -0.5;
    detail.highDb = 0.1;
    detail.dbStep = 0.1;
    detail.legendWidth = kWideLegend;
    // Both lists are the same here: the chart ends at half the host rate, so the filters need no
    // points above it, although they are still probed at the ladder's rate.
    detail.curves = measureCurves (SineProbe::logSpaced (kLowestHz, highest (kHostRate), kPointsPerOctave),
                                   SineProbe::logSpaced (kLowestHz, highest (kHostRate), kPointsPerOctave));
    detail.markers = { { passEdge, "pass band ends" } };
    detail.draw (g, panels.reduced (8));
    return writePng (image, file);
}

bool drawSpectrogram (const juce::File& file)
{
    const auto dry = makeDemoLoop (kHostRate, kDemoTempo, kSpectrogramSeconds);

    TalvorineAudioProcessor processor;
    std::vector<FactoryPreset> presets;
    // A parse error gives up this picture before anything is rendered; main still draws the others
    // and then returns 1.
    if (const auto error = parseFactoryPresets (builtInFactoryPresetSource(), processor.valueTreeState(), presets);
        error.isNotEmpty())
    {
        std::cerr << "talvorine-pictures: " << error << "\n";
        return false;
    }
    // Applied before prepareToPlay, so the processor is prepared with the preset's values already
    // in place.
    applyFactoryPreset (processor.valueTreeState(), *findFactoryPreset (presets, kSpectrogramPreset));

    // The demo loop's tempo, playing, for the synced preset.
    TestPlayHead playHead;
    // The same tempo that built the loop, so synced movement lines up with its beats.
    playHead.bpm = kDemoTempo;
    playHead.rate = kHostRate;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (kHostRate, kBlockSize);
    const auto wet = renderInBlocks (processor, dry, kBlockSize, &playHead);
    // The play head is declared after the processor and so is destroyed first; detaching it keeps
    // the processor from holding a dangling pointer.
    processor.setPlayHead (nullptr);

    auto image =
        blankPicture (kPictureWidth, kSpectrogramPictureHeight, "The demo loop (left channel) before and after");
    juce::Graphics g (image);
    auto area = image.getBounds().withTrimmedTop (kHeaderHeight).reduced (8);
    // The scale's 70 pixels come off before the split, so both spectrograms get the same width and
    // their time axes line up. Each is 1314 by 420 before its margin.
    Spectrogram::drawScale (g, area.removeFromRight (70));
    Spectrogram (dry, 0, kHostRate).draw (g, area.removeFromTop (area.getHeight() / 2).reduced (8), "Dry");
    Spectrogram (wet, 0, kHostRate)
        .draw (g, area.reduced (8),
               juce::String ("Through the preset \"") + kSpectrogramPreset + "\" at " +
                   juce::String (juce::roundToInt (kDemoTempo)) + " BPM");
    return writePng (image, file);
}
} // namespace

int main (int argc, char** argv)
{
    // Must come before any other JUCE object in main and outlive them, since it sets up and shuts
    // down the library's shared state.
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 2)
    {
        std::cerr << "usage: talvorine-pictures OUTPUT_FOLDER\n";
        return 2;
    }
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it stands.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Succeeds as well when the folder already exists, so the tool can be run again over earlier
    // pictures.
    if (! folder.createDirectory())
    {
        std::cerr << "talvorine-pictures: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    bool written = drawSpectrogram (folder.getChildFile ("demo-spectrogram.png"));
    // The call stands to the left of &&, so a picture is still drawn after an earlier one failed.
    // With written first, the operator would skip the call. The loop below keeps the same order.
    written = drawAntiAlias (folder.getChildFile ("anti-alias-44k.png")) && written;
    for (const auto resonance : kResonances)
        written = drawResponseGrid (
                      resonance, folder.getChildFile ("response-resonance-" + juce::String (resonance, 1) + ".png")) &&
                  written;
    // One failed picture is enough for exit code 1; code 2 is kept for wrong usage.
    return written ? 0 : 1;
}
