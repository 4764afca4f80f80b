/*
 * Builds the two Turtle texts of an LV2 preset bundle from presets and their saved states. Both
 * texts open a preset through presetSubject, so its URI is the same in each and a host can follow
 * the manifest's link to the full description. The statements are assembled from fragments whose
 * closing punctuation matters: those ending in a semicolon need another property after them, and
 * the caller writes the final full stop. Entries only point at their presets, which must outlive
 * these calls.
 */
#include "Lv2PresetBundle.h"

namespace
{
constexpr const char* kPrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

// The state key JUCE's LV2 wrapper writes and reads back: the plug-in's URI,
// a colon, "StateString"; the value is the state in JUCE's base-64 form.
const juce::String kStateKey = juce::String (JucePlugin_LV2URI) + ":StateString";

juce::String quoted (const juce::String& text)
{
    // Backslashes go first; otherwise the ones added before quotation marks would be doubled in
    // turn.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// A decimal, never an integer literal: hosts receive a preset's port values
// typed as the literals are, and expect floats.
juce::String decimal (double value)
{
    const juce::String text (value);
    return text.containsAnyOf (".eE") ? text : text + ".0";
}

// Runs of other characters collapse into one hyphen, and hyphens at the end are dropped: "Warm Pad
// (2)" becomes "warm-pad-2". The result is part of the preset's URI, so changing this rule changes
// the URIs hosts may have stored.
juce::String slug (const juce::String& name)
{
    juce::String result;
    for (const auto c : name.toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            result << c;
        else if (! result.endsWithChar ('-'))
            result << '-';
    return result.trimCharactersAtEnd ("-");
}
} // namespace

juce::String Lv2PresetBundle::portValues (const FactoryPreset& preset)
{
    juce::StringArray ports;
    // Commas between the bracketed nodes make them several objects of one lv2:port property.
    for (const auto& [id, value] : preset.values)
        ports.add ("[\n        lv2:symbol " + quoted (id) + " ;\n        pset:value " + decimal (value) + "\n    ]");
    return "    lv2:port " + ports.joinIntoString (" , ") + " ;\n";
}

juce::String Lv2PresetBundle::presetUri (const FactoryPreset& preset)
{
    return juce::String (JucePlugin_LV2URI) + "/presets/" + slug (preset.name);
}

juce::String Lv2PresetBundle::presetSubject (const FactoryPreset& preset)
{
    return "<" + presetUri (preset) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" JucePlugin_LV2URI "> ;\n";
}

juce::String Lv2PresetBundle::manifest (const std::vector<Entry>& entries)
{
    juce::String text (kPrefixes);
    for (const auto& entry : entries)
        text << presetSubject (*entry.preset) << "    rdfs:seeAlso <presets.ttl> .\n\n";
    return text;
}

juce::String Lv2PresetBundle::presets (const std::vector<Entry>& entries)
{
    juce::String text (kPrefixes);
    for (const auto& entry : entries)
        text << presetSubject (*entry.preset) << "    rdfs:label " << quoted (entry.preset->name) << " ;\n"
             << "    rdfs:comment " << quoted (entry.preset->notes) << " ;\n"
             << portValues (*entry.preset) << "    state:state [\n"
             << "        <" << kStateKey << "> " << quoted (entry.state.toBase64Encoding()) << "\n"
             << "    ] .\n\n";
    return text;
}
