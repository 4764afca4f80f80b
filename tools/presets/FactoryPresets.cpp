/*
 * Reads presets from JSON, rejects a source at its first error, and applies a checked preset to a
 * processor. parseFactoryPresets passes entries to readPreset, which has checkValue test the
 * numbers; errors travel back as text, with an empty string for success. applyFactoryPreset relies
 * on those checks, so it must get a preset parsed against the same set of parameters.
 */
#include "FactoryPresets.h"

#include "TalvorinePresetSource.h"

#include <cmath>

namespace
{
// Values in the source are written with at most a few decimals; anything
// further from the grid is a typing mistake, not rounding.
constexpr double kGridTolerance = 1.0e-6;

juce::String checkValue (const juce::RangedAudioParameter& parameter, const juce::String& id, const juce::var& value,
                         double& plain)
{
    // A var converts to double from other types too, so a JSON true or a quoted number would slip
    // through without this test.
    if (! value.isInt() && ! value.isInt64() && ! value.isDouble())
        return id + " needs a number";

    plain = static_cast<double> (value);
    const auto& range = parameter.getNormalisableRange();
    if (plain < range.start || plain > range.end)
        return id + " is " + juce::String (plain) + ", outside " + juce::String (range.start) + " to " +
               juce::String (range.end);

    // Snapping moves a value to the nearest step, so any real movement means it was off the grid:
    // with steps of 0.1 from 0, 0.37 snaps to 0.4 and is refused.
    const auto snapped = range.snapToLegalValue (static_cast<float> (plain));
    if (std::abs (static_cast<double> (snapped) - plain) > kGridTolerance)
        return id + " is " + juce::String (plain) + ", between the steps of its grid";
    return {};
}

juce::String readPreset (const juce::var& entry, const juce::AudioProcessorValueTreeState& parameters,
                         FactoryPreset& preset)
{
    preset.name = entry["name"].toString().trim();
    preset.notes = entry["notes"].toString().trim();
    if (preset.name.isEmpty())
        return "a preset has no name";
    // Names become VST3 file names and LV2 labels.
    if (preset.name.containsAnyOf ("/\\:*?\"<>|") || preset.name != juce::File::createLegalFileName (preset.name))
        return "'" + preset.name + "' cannot be a file name";

    const auto* values = entry["values"].getDynamicObject();
    if (values == nullptr)
        return preset.name + ": no values";

    // Unknown ids are looked for before missing ones, so a misspelt id is reported under the
    // spelling used in the source.
    for (const auto& property : values->getProperties())
        if (parameters.getParameter (property.name.toString()) == nullptr)
            return preset.name + ": unknown parameter " + property.name.toString();

    // Walking the processor's list, not the JSON object, fixes the order of the values whatever
    // order the source uses.
    for (const auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        if (! values->hasProperty (id))
            return preset.name + ": " + id + " is missing";

        double plain = 0.0;
        if (const auto error = checkValue (*ranged, id, values->getProperty (id), plain); error.isNotEmpty())
            return preset.name + ": " + error;
        preset.values.emplace_back (id, plain);
    }
    return {};
}
} // namespace

juce::String parseFactoryPresets (const juce::String& json, const juce::AudioProcessorValueTreeState& parameters,
                                  std::vector<FactoryPreset>& presets)
{
    juce::var root;
    if (const auto result = juce::JSON::parse (json, root); result.failed())
        return "the preset source is not JSON: " + result.getErrorMessage();

    // A missing key, a value that is not a list and an empty list all end in the same error.
    const auto* entries = root["presets"].getArray();
    if (entries == nullptr || entries->isEmpty())
        return "the preset source has no \"presets\" list";

    // The caller's list survives the two errors above. After a later error it holds the presets
    // accepted so far, so use it only when the returned string is empty.
    presets.clear();
    for (const auto& entry : *entries)
    {
        FactoryPreset preset;
        if (const auto error = readPreset (entry, parameters, preset); error.isNotEmpty())
            return error;
        // Checked before the preset is added, or it would find itself. Case is ignored, so "Warm"
        // and "warm" clash, as their files would on a file system that ignores case.
        if (findFactoryPreset (presets, preset.name) != nullptr)
            return "two presets are called '" + preset.name + "'";
        presets.push_back (std::move (preset));
    }
    return {};
}

juce::String builtInFactoryPresetSource()
{
    return juce::String::fromUTF8 (TalvorinePresetSource::factorypresets_json,
                                   TalvorinePresetSource::factorypresets_jsonSize);
}

// The pointer refers into the vector and dangles once that vector reallocates or is destroyed.
const FactoryPreset* findFactoryPreset (const std::vector<FactoryPreset>& presets, const juce::String& name)
{
    for (const auto& preset : presets)
        if (preset.name.equalsIgnoreCase (name.trim()))
            return &preset;
    return nullptr;
}

void applyFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const FactoryPreset& preset)
{
    for (const auto& [id, plain] : preset.values)
    {
        auto* parameter = parameters.getParameter (id);
        // Presets store plain values but the parameter takes 0 to 1: on a linear range of 0 to 10,
        // 5 is sent as 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain)));
    }
}
