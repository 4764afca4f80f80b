/*
 * Checks the parameters as a host sees them: their order, names, defaults and item texts, and how
 * odd values and texts are converted. One table of expected rows drives the checks that cover the
 * whole list. Values go in normalised from 0 to 1 and are read back both from the parameter and,
 * as plain values, from the value tree. GoogleTest builds a new processor for each test, but
 * within a test the values carry over from one loop round to the next.
 */
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One row of the expected list. The position of a row counts too, as it is the index at which the
// host must find the parameter.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // For a choice the plain value is the index of the item, counted from 0: 7 for PTN Sync Speed
    // is the eighth text, "1/4".
    float defaultPlainValue;
    const char* defaultText;
    int numSteps; // the item count for choices, 2 for switches, 0 for the continuous floats
};

// The whole host-visible parameter list, in order.
const ExpectedParameter expectedParameters[] = {
    { "PTNSpeed", "PTN Speed", 0.66f, "0.66", 0 },
    { "PTNSyncSpeed", "PTN Sync Speed", 7.0f, "1/4", 17 },
    { "PTNShape", "PTN Shape", 2.0f, "SAWTOOTH", 7 },
    { "PTNPattern1", "PTN Pattern 1", 1.0f, "2", 13 },
    { "PTNPattern2", "PTN Pattern 2", 2.0f, "3", 13 },
    { "PTNWidth", "PTN Width", 1.0f, "1.00", 0 },
    { "PTNEnvTo", "PTN Env To", 0.5f, "0.50", 0 },
    { "ENVSpeed", "ENV Speed", 0.5f, "0.50", 0 },
    { "ENVSens", "ENV Sens", 0.0f, "0.00", 0 },
    { "TONEColor", "TONE Color", 0.5f, "0.50", 0 },
    { "TONESlope", "TONE Slope", 0.0f, "6 dB/oct", 4 },
    { "MODPtn", "MOD Pattern", 0.75f, "0.75", 0 },
    { "MODEnv", "MOD Envelope", 0.25f, "0.25", 0 },
    { "MAINFrequency", "MAIN Frequency", 0.5f, "0.50", 0 },
    { "MAINResonance", "MAIN Resonance", 0.25f, "0.25", 0 },
    { "INPUTLevel", "INPUT Level", 0.68f, "0.68", 0 },
    { "OUTPUTLevel", "OUTPUT Level", 0.68f, "0.68", 0 },
    { "PTN2Phase", "PTN 2 Shift", 5.0f, "0", 11 },
    { "Drift", "MAIN Drift", 0.0f, "0.00", 0 },
    { "PTNSync", "PTN Sync", 0.0f, "Off", 2 },
    { "PTN1Flip", "PTN 1 Flip", 0.0f, "Off", 2 },
    { "PTN2Flip", "PTN 2 Flip", 0.0f, "Off", 2 },
    { "ENVFlip", "ENV Flip", 0.0f, "Off", 2 },
    { "Harmonic", "MAIN Spectral", 1.0f, "On", 2 },
};

class ParameterSetTest : public testing::Test
{
protected:
    // The id must name an existing parameter, because the pointer from the lookup is dereferenced
    // at once.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.valueTreeState().getParameter (id); }

    TalvorineAudioProcessor processor;
};
} // namespace

TEST_F (ParameterSetTest, HostSeesTheTableInOrderWithDefaults)
{
    const auto& list = processor.getParameters();
    // Has to stop the test on failure: the loop below uses the list index for the table as well,
    // and a longer list would read past its end.
    ASSERT_EQ (list.size(), static_cast<int> (std::size (expectedParameters)));

    for (int index = 0; index < list.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);
        // The processor's list holds pointers to the base class, while the id is only reachable
        // through the derived type.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[index]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (64), expected.name);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // JUCE shows floats to hosts as continuous even with a 0.01 interval.
        const int steps =
            expected.numSteps > 0 ? expected.numSteps : juce::AudioProcessor::getDefaultNumParameterSteps();
        EXPECT_EQ (ranged->getNumSteps(), steps);
        EXPECT_FLOAT_EQ (processor.valueTreeState().getRawParameterValue (expected.id)->load(),
                         expected.defaultPlainValue);
        // getDefaultValue is normalised, unlike the raw value above. For PTN Sync Speed the plain
        // 7 of 0 to 16 is 7 / 16 = 0.4375, and the text must come out as "1/4" again.
        EXPECT_EQ (ranged->getText (ranged->getDefaultValue(), 64), expected.defaultText);
        // ParameterIds::all is read with the same index, so it must keep the host order too.
        EXPECT_EQ (juce::String (ParameterIds::all[static_cast<size_t> (index)]), expected.id);
    }
}

TEST_F (ParameterSetTest, ChoiceTextsAreExact)
{
    // The place of an item in its list is its plain value, so the order matters as much as the
    // spelling.
    const std::pair<const char*, juce::StringArray> choices[] = {
        { "PTNSyncSpeed",
          { "2", "1", "1/2d", "1/1t", "1/2", "1/4d", "1/2t", "1/4", "1/5", "1/8d", "1/4t", "1/7", "1/8", "1/9", "1/8t",
            "1/16", "1/32" } },
        { "PTNShape", { "SINE", "TRIANGLE", "SAWTOOTH", "RAMP", "SQUARE", "PULSE", "RANDOM" } },
        { "PTNPattern1", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13" } },
        { "PTNPattern2", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13" } },
        { "TONESlope", { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" } },
        { "PTN2Phase", { "-1/2", "-1/2t", "-1/4", "-1/4t", "-1/8", "0", "1/8", "1/4t", "1/4", "1/2t", "1/2" } },
    };

    for (const auto& [id, items] : choices)
    {
        SCOPED_TRACE (id);
        auto& ranged = parameter (id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&ranged);
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices, items);
        // Hosts convert item texts back to indices.
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ (ranged.convertFrom0to1 (ranged.getValueForText (items[i])), static_cast<float> (i));
    }
}

TEST_F (ParameterSetTest, FloatsSnapToTheHundredthGridAndClampTypedText)
{
    auto& frequency = parameter (ParameterIds::mainFrequency);
    // 0.337 lies between the grid points 0.33 and 0.34 and goes to the nearer one. The range is 0
    // to 1, so plain and normalised values are equal, and the next lines expect 0.34 from both.
    frequency.setValueNotifyingHost (0.337f);
    EXPECT_FLOAT_EQ (processor.valueTreeState().getRawParameterValue (ParameterIds::mainFrequency)->load(), 0.34f);
    EXPECT_FLOAT_EQ (frequency.getValue(), 0.34f);
    EXPECT_EQ (frequency.getCurrentValueAsText(), "0.34");

    const std::pair<const char*, float> typed[] = {
        { "0.5", 0.5f }, { "1.7", 1.0f }, { "-3", 0.0f }, { "0.123", 0.12f }
    };
    auto& speed = parameter (ParameterIds::ptnSpeed);
    for (const auto& [text, expected] : typed)
    {
        SCOPED_TRACE (text);
        // getValueForText already returns a normalised value, which is what setValueNotifyingHost
        // takes.
        speed.setValueNotifyingHost (speed.getValueForText (text));
        EXPECT_FLOAT_EQ (processor.valueTreeState().getRawParameterValue (ParameterIds::ptnSpeed)->load(), expected);
    }
}

TEST_F (ParameterSetTest, ValuesThatAreNoNumbersLeaveEveryParameterAsItWas)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Infinities count as no number, not as very large values: they keep the last good value,
    // while the finite 1.5 and -0.2 go to the ends 1 and 0.
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float kGood = 0.3f;
    // What each normalised value leaves behind: the last good one, or the
    // end of the range it points past.
    const std::pair<float, float> values[] = {
        { nan, kGood }, { inf, kGood }, { -inf, kGood }, { 1.5f, 1.0f }, { -0.2f, 0.0f }
    };

    for (const bool notify : { false, true })
        for (const auto& [value, left] : values)
            for (const auto& expected : expectedParameters)
            {
                SCOPED_TRACE (testing::Message()
                              << value << (notify ? " with" : " without") << " notification on " << expected.id);
                auto& p = parameter (expected.id);
                // Starts each round from a known good value, since the previous round may have
                // left the parameter at an end of its range.
                p.setValueNotifyingHost (kGood);
                // A switch or choice need not hold 0.3 itself, so the value it reports is the
                // reference, not kGood.
                const float good = p.getValue();
                // Both ways of setting a value are tried, because a guard in only one of them
                // would let a NaN in through the other.
                if (notify)
                    p.setValueNotifyingHost (value);
                else
                    static_cast<juce::AudioProcessorParameter&> (p).setValue (value);

                EXPECT_TRUE (std::isfinite (p.getValue()));
                if (! std::isfinite (value))
                {
                    EXPECT_EQ (p.getValue(), good);
                }
                // The tree's plain values hear only of notified changes.
                const float plain = processor.valueTreeState().getRawParameterValue (expected.id)->load();
                // Without notification the tree still holds what the notified kGood above gave it.
                // With it, 1.5 on PTN Sync Speed must arrive as the last item, 16.
                EXPECT_EQ (plain, p.convertFrom0to1 (notify ? left : kGood));
            }

    // Nothing of it reaches the saved state.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto text = state.toString().toLowerCase();
    EXPECT_FALSE (text.contains ("nan") || text.contains ("inf"));
}

TEST_F (ParameterSetTest, TextsThatAreNoNumbersConvertInsideTheRange)
{
    // The 1e999 pair looks like ordinary numbers but is beyond the range of float and double, so
    // parsing it can yield an infinity.
    const char* texts[] = { "nan", "NaN", "-nan", "inf", "-inf", "1e999", "-1e999", "junk", "" };
    for (const auto& expected : expectedParameters)
    {
        auto& p = parameter (expected.id);
        // 0.3 is neither an end of the range nor the default of a continuous parameter, so keeping
        // the current value cannot be confused with falling back to one of those.
        p.setValueNotifyingHost (0.3f);
        for (const char* text : texts)
        {
            SCOPED_TRACE (testing::Message() << "'" << text << "' for " << expected.id);
            // Only the conversion is tested; the result is never set. It is normalised, so the
            // same limits of 0 and 1 hold for choices and switches.
            const float value = p.getValueForText (text);
            EXPECT_GE (value, 0.0f);
            EXPECT_LE (value, 1.0f);
        }
        // No number at all keeps the current value.
        if (expected.numSteps == 0)
        {
            // Limited to the continuous rows, as the others turn a text into an item or a switch
            // state; for those only the range is required.
            EXPECT_EQ (p.getValueForText ("nan"), p.getValue());
        }
    }
}
