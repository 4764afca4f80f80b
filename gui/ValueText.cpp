/*
 * Turns a parameter's plain value into the short text of the value bubble. valueText picks the
 * route by identifier: some continuous controls pass through a lookup table into physical units
 * before formatting, others are formatted directly as shares, and several choices are reworded
 * from the host's own text. The formatters round first and choose the unit or wording to suit the
 * rounded result, so a reading never shows a figure too many at a boundary. Nothing is stored
 * between calls.
 */
#include "gui/ValueText.h"

#include "dsp/LookupTable.h"
#include "dsp/ModulationRouting.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace vashel::gui
{
namespace
{
juce::String percent (float share)
{
    return juce::String (juce::roundToInt (share * 100.0f)) + "%";
}

// Two decimals below 10, one below 100, none from there on.
juce::String threeFigures (float value)
{
    // The limits sit half a displayed step below 100 and 10: 99.97 gives "100" rather than
    // "100.0", and 9.996 gives "10.0" rather than "10.00".
    if (value >= 99.95f)
        return juce::String (juce::roundToInt (value)); // JUCE reads 0 decimals as "as many as needed"
    return juce::String (value, value < 9.995f ? 2 : 1);
}

juce::String secondsText (float seconds)
{
    // From 0.9995 s the milliseconds would round to 1000, so the text moves on to "1.00 s".
    if (seconds < 0.9995f)
        return juce::String (juce::roundToInt (seconds * 1000.0f)) + " ms";
    return juce::String (seconds, 2) + " s";
}

// The response blend of TONE Color: low-pass at 0, band-pass at 0.5,
// high-pass at 1, and shares of the two neighbours between.
juce::String colourText (float colour)
{
    // Rounding to whole percent comes before the named cases, so 0.503 already reads "BAND-PASS"
    // and a blend never shows a 0% share.
    const int step = juce::roundToInt (juce::jlimit (0.0f, 1.0f, colour) * 100.0f);
    if (step == 0)
        return "LOW-PASS";
    if (step == 50)
        return "BAND-PASS";
    if (step == 100)
        return "HIGH-PASS";
    const bool lowerHalf = step < 50;
    // Each half spans 50 steps, hence the doubling: colour 0.7 is step 70, 20 past the middle,
    // which gives "60% BP / 40% HP".
    const int upperShare = 2 * (lowerHalf ? step : step - 50);
    return juce::String (100 - upperShare) + (lowerHalf ? "% LP / " : "% BP / ") + juce::String (upperShare) +
           (lowerHalf ? "% BP" : "% HP");
}

juce::String shiftText (const juce::String& shift)
{
    if (shift == "0")
        return "NO SHIFT";
    // The sign is taken off first, so noteValueText sees a bare note value: "-1/8t" becomes "-1/8
    // triplet".
    if (shift.startsWithChar ('-'))
        return "-" + noteValueText (shift.substring (1));
    return "+" + noteValueText (shift);
}

juce::String driftText (float drift)
{
    const float drop = kMaxDriftDrop * juce::jlimit (0.0f, 1.0f, drift) * 100.0f;
    if (drop < 0.05f)
        return "NO DRIFT";
    // Testing the rounded tenths drops a trailing ".0": a drop of 1.98 gives 20 tenths and "LEFT
    // -2%", 2.34 gives "LEFT -2.3%".
    const int tenths = juce::roundToInt (drop * 10.0f);
    return "LEFT -" +
           (tenths % 10 == 0 ? juce::String (tenths / 10) : juce::String (static_cast<float> (tenths) / 10.0f, 1)) +
           "%";
}
} // namespace

juce::String frequencyText (float hertz)
{
    // The negated comparison also catches NaN, which a plain "<= 0" would let through.
    if (! (hertz > 0.0f))
        return "0 Hz";
    // 999.5 Hz would round to "1000 Hz"; it becomes "1.00 kHz" instead.
    if (hertz < 999.5f)
        return threeFigures (hertz) + " Hz";
    return threeFigures (hertz / 1000.0f) + " kHz";
}

juce::String levelText (float gain)
{
    if (! (gain > 0.0f))
        return "-inf dB";
    // A gain of 0.5 gives -60.2, rounded to -60, hence "-6.0 dB".
    const float decibels = std::round (200.0f * std::log10 (gain)) / 10.0f; // one decimal
    if (std::abs (decibels) < 0.05f)                                        // also -0.0
        return "0.0 dB";
    return (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dB";
}

// "1/4" -> "1/4 note", "1/4d" -> "1/4 dotted", "1/8t" -> "1/8 triplet",
// "2" -> "2 whole notes".
juce::String noteValueText (const juce::String& noteValue)
{
    // The suffixes are tested before the slash, because "1/4d" contains one too.
    if (noteValue.endsWithChar ('d'))
        return noteValue.dropLastCharacters (1) + " dotted";
    if (noteValue.endsWithChar ('t'))
        return noteValue.dropLastCharacters (1) + " triplet";
    if (noteValue.containsChar ('/'))
        return noteValue + " note";
    return noteValue + (noteValue == "1" ? " whole note" : " whole notes");
}

juce::String valueText (const juce::String& id, float value, const juce::String& hostText)
{
    namespace ids = ParameterIds;

    if (id == ids::mainFrequency)
        return frequencyText (lookup (cutoffTable, value));
    // applyControls reads the same table for its gain targets, so the text matches the gain being
    // applied.
    if (id == ids::inputLevel || id == ids::outputLevel)
        return levelText (lookup (levelGainTable, value));
    if (id == ids::ptnSpeed)
        return threeFigures (lookup (stepRateTable, value)) + " steps/s";
    if (id == ids::envSpeed)
        return secondsText (lookup (envelopeTimeTable, value));
    if (id == ids::mainResonance || id == ids::ptnWidth || id == ids::modPtn || id == ids::modEnv || id == ids::envSens)
        return percent (value);
    // The two shares are complementary: 0.3 reads "RATE 70% / DEPTH 30%".
    if (id == ids::ptnEnvTo)
        return "RATE " + percent (1.0f - value) + " / DEPTH " + percent (value);
    if (id == ids::toneColor)
        return colourText (value);
    if (id == ids::drift)
        return driftText (value);
    if (id == ids::ptnSyncSpeed)
        return noteValueText (hostText);
    if (id == ids::ptn2Phase)
        return shiftText (hostText);
    if (id == ids::ptnPattern1 || id == ids::ptnPattern2)
        return "PATTERN " + hostText;
    return hostText; // PTN Shape's waveform names, TONE Slope's slopes
}
} // namespace vashel::gui
