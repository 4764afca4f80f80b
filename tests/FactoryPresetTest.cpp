/*
 * Checks the built-in factory presets from their JSON source to the sound they make. The fixture
 * parses that source against a live processor's parameters, and the tests then compare the
 * presets, apply them and read plain values back, look them up by name and render audio through
 * them. Parser errors are tested separately: a small valid source is built from the parameter
 * defaults, broken in one place, turned into JSON text and parsed. The parser reports problems as
 * text, which the tests match by fragment.
 */
#include "DemoLoop.h"
#include "FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// A source of one complete preset at the parameters' defaults.
juce::var defaultSource (TalvorineAudioProcessor& processor)
{
    // DynamicObject is reference counted, so each raw pointer here gets its owner when a juce::var
    // wraps it below.
    auto* values = new juce::DynamicObject();
    for (const auto* id : ParameterIds::all)
        values->setProperty (id, plainValue (processor, id));
    auto* preset = new juce::DynamicObject();
    preset->setProperty ("name", "Plain");
    preset->setProperty ("notes", "Defaults");
    preset->setProperty ("values", juce::var (values));
    auto* root = new juce::DynamicObject();
    root->setProperty ("presets", juce::Array<juce::var>{ juce::var (preset) });
    return juce::var (root);
}

// Returns the live object inside the source, not a copy: a juce::var shares its DynamicObject, so
// edits through the reference show up in the source. The preset at this index must exist and hold
// a values object, since the pointer is dereferenced unchecked.
juce::DynamicObject& valuesOf (juce::var& source, int index)
{
    return *source["presets"][index]["values"].getDynamicObject();
}

class FactoryPresetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test goes on to
        // use presets that failed to parse.
        ASSERT_EQ (parseFactoryPresets (builtInFactoryPresetSource(), processor.valueTreeState(), presets), "");
    }

    TalvorineAudioProcessor processor;
    std::vector<FactoryPreset> presets;
};
} // namespace

TEST_F (FactoryPresetTest, BuiltInPresetsAreCompleteAndDistinct)
{
    EXPECT_GE (presets.size(), 12u);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (presets[i].name);
        EXPECT_EQ (presets[i].values.size(), ParameterIds::all.size());
        EXPECT_TRUE (presets[i].notes.isNotEmpty());
        // Comparing only with earlier presets covers each pair once; 12 presets give 66
        // comparisons.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE (presets[i].values, presets[j].values) << "same values as " << presets[j].name;
    }
}

TEST_F (FactoryPresetTest, ApplyingAPresetSetsEveryParameterToItsPlainValue)
{
    for (const auto& preset : presets)
    {
        // All presets go through the same processor in turn, so a parameter that one of them
        // failed to set would keep its earlier value and show up wherever the two differ.
        applyFactoryPreset (processor.valueTreeState(), preset);
        for (const auto& [id, plain] : preset.values)
            EXPECT_NEAR (plainValue (processor, id.toRawUTF8()), plain, 1.0e-6) << preset.name << ": " << id;
    }
}

TEST_F (FactoryPresetTest, FindsPresetsByNameIgnoringCase)
{
    const auto& first = presets.front();
    // The result is compared by address: the lookup must return a pointer to the element in this
    // vector, not to an equal copy.
    EXPECT_EQ (findFactoryPreset (presets, first.name.toUpperCase()), &first);
    EXPECT_EQ (findFactoryPreset (presets, " " + first.name + " "), &first);
    EXPECT_EQ (findFactoryPreset (presets, "No Such Preset"), nullptr);
}

TEST_F (FactoryPresetTest, RejectsBrokenSources)
{
    using Change = std::function<void (juce::var&)>;
    // Each case makes one edit and names a fragment of the expected error. Range and step are
    // separate checks: PTNShape 7 lies outside 0 to 6, while TONESlope 1.5 is refused for falling
    // between two items.
    const struct
    {
        const char* what;
        Change change;
        const char* error;
    } cases[] = {
        { "a missing parameter", [] (juce::var& s) { valuesOf (s, 0).removeProperty ("Drift"); }, "Drift is missing" },
        { "an unknown parameter", [] (juce::var& s) { valuesOf (s, 0).setProperty ("Volume", 0.5); },
          "unknown parameter Volume" },
        { "a value above the range", [] (juce::var& s) { valuesOf (s, 0).setProperty ("MAINFrequency", 1.2); },
          "MAINFrequency is 1.2, outside 0 to 1" },
        { "a choice past its last item", [] (juce::var& s) { valuesOf (s, 0).setProperty ("PTNShape", 7); },
          "PTNShape is 7, outside 0 to 6" },
        { "a value between grid steps", [] (juce::var& s) { valuesOf (s, 0).setProperty ("MAINResonance", 0.333); },
          "MAINResonance is 0.333, between the steps" },
        { "a choice between items", [] (juce::var& s) { valuesOf (s, 0).setProperty ("TONESlope", 1.5); },
          "TONESlope is 1.5, between the steps" },
        { "text for a number", [] (juce::var& s) { valuesOf (s, 0).setProperty ("Drift", "0.5"); },
          "Drift needs a number" },
        { "no name", [] (juce::var& s) { s["presets"][0].getDynamicObject()->setProperty ("name", " "); },
          "a preset has no name" },
        { "a name that cannot be a file",
          [] (juce::var& s) { s["presets"][0].getDynamicObject()->setProperty ("name", "Left/Right"); },
          "cannot be a file name" },
        { "two presets of one name", [] (juce::var& s) { s["presets"].getArray()->add (s["presets"][0].clone()); },
          "two presets are called 'Plain'" },
        { "no preset list", [] (juce::var& s) { s.getDynamicObject()->removeProperty ("presets"); },
          "no \"presets\" list" },
    };

    {
        // The unedited source must parse first; otherwise the cases below could fail for a reason
        // other than their own edit.
        auto source = defaultSource (processor);
        EXPECT_EQ (parseFactoryPresets (juce::JSON::toString (source), processor.valueTreeState(), presets), "");
    }
    for (const auto& c : cases)
    {
        // Edits change the source in place, so each case starts from a newly built one.
        auto source = defaultSource (processor);
        c.change (source);
        const auto error = parseFactoryPresets (juce::JSON::toString (source), processor.valueTreeState(), presets);
        EXPECT_TRUE (error.contains (c.error)) << c.what << ": got '" << error << "'";
    }
    // This text breaks off inside the list, so it fails as JSON before any preset can be examined.
    EXPECT_TRUE (parseFactoryPresets ("{ \"presets\": [", processor.valueTreeState(), presets).contains ("not JSON"));
}

// Each preset, loaded into a fresh processor, turns the demo loop into
// finite sound that is neither silent nor wildly loud.
TEST_F (FactoryPresetTest, EveryPresetRendersTheDemoLoopAudibly)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr float quietestRms = 0.01f; // -40 dBFS
    constexpr float loudestPeak = 2.0f;  // +6 dBFS; the dry loop peaks near +2.4 dBFS
    const auto loop = makeDemoLoop (rate, 120.0, 4.0);

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        // A new processor for each preset keeps sound and state left by the previous one out of
        // the measurement.
        TalvorineAudioProcessor fresh;
        // The preset and the play head are both in place before prepareToPlay, so preparation
        // already runs with them.
        applyFactoryPreset (fresh.valueTreeState(), preset);
        // The demo loop's tempo, playing, for the synced presets.
        TestPlayHead playHead;
        playHead.rate = rate;
        fresh.setPlayHead (&playHead);
        fresh.prepareToPlay (rate, blockSize);
        const auto audio = renderInBlocks (fresh, loop, blockSize, &playHead);
        // The processor keeps only a raw pointer, and playHead, declared later, is destroyed
        // first; detaching it avoids a dangling pointer.
        fresh.setPlayHead (nullptr);

        for (int c = 0; c < 2; ++c)
        {
            const auto* samples = audio.getReadPointer (c);
            // Finiteness is tested sample by sample because comparisons with NaN are false, so a
            // peak search can pass over one.
            EXPECT_TRUE (
                std::all_of (samples, samples + audio.getNumSamples(), [] (float x) { return std::isfinite (x); }));
            EXPECT_GT (audio.getRMSLevel (c, 0, audio.getNumSamples()), quietestRms) << "channel " << c;
            EXPECT_LT (audio.getMagnitude (c, 0, audio.getNumSamples()), loudestPeak) << "channel " << c;
        }
    }
}
