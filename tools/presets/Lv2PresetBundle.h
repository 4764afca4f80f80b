#pragma once

#include "FactoryPresets.h"

#include <vector>

// An LV2 bundle of presets for the plug-in, beside the plug-in's own bundle:
// manifest.ttl names every preset, presets.ttl holds them. Each preset
// carries the plug-in's state as JUCE's LV2 wrapper stores and restores it,
// because the wrapper exposes the parameters as LV2 parameters, not as
// control ports that a preset could set one by one.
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
    // The lines that open a preset's description in either file.
    static juce::String presetSubject (const FactoryPreset& preset);
};
