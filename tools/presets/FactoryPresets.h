#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// One factory preset: a name, a line about its sound and a plain value for
// every parameter, in the processor's parameter order.
struct FactoryPreset
{
    juce::String name;
    juce::String notes;
    std::vector<std::pair<juce::String, double>> values;
};

// Reads the preset source (presets/factory-presets.json) and checks every
// preset against the processor's parameters: all of them present, none
// unknown, each value inside its range and on its grid, names unique and
// usable as file names. Returns an error, or an empty string.
juce::String parseFactoryPresets (const juce::String& json, const juce::AudioProcessorValueTreeState& parameters,
                                  std::vector<FactoryPreset>& presets);

// The preset source compiled into this program.
juce::String builtInFactoryPresetSource();

// The preset of that name, ignoring case, or nullptr.
const FactoryPreset* findFactoryPreset (const std::vector<FactoryPreset>& presets, const juce::String& name);

// Sets every parameter of a checked preset, as a host would.
void applyFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const FactoryPreset& preset);
