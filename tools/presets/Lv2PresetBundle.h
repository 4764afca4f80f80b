#pragma once

#include "FactoryPresets.h"

#include <vector>

// An LV2 bundle of presets for the plug-in, beside the plug-in's own bundle:
// manifest.ttl names every preset, presets.ttl holds them. Each preset
// carries the value of every parameter's control port, for hosts that apply
// port values only (Audacity), and the plug-in's whole state as JUCE's LV2
// wrapper stores and restores it.
class Lv2PresetBundle
{
public:
    struct Entry
    {
        const FactoryPreset* preset;
        juce::MemoryBlock state; // as getStateInformation writes it
    };

    static juce::String presetUri (const FactoryPreset& preset);
    static juce::String manifest (const std::vector<Entry>& entries);
    static juce::String presets (const std::vector<Entry>& entries);

private:
    // The preset's value for every parameter's port, by the port's symbol.
    static juce::String portValues (const FactoryPreset& preset);

    // The lines that open a preset's description in either file.
    static juce::String presetSubject (const FactoryPreset& preset);
};
