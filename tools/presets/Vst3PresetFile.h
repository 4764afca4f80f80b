#pragma once

#include <juce_core/juce_core.h>

// A .vstpreset file: the header with the class id of the plug-in's
// processor component, one "Comp" chunk holding the component state, and
// the chunk list that points at it.
class Vst3PresetFile
{
public:
    // The class id as the file spells it: 32 hexadecimal digits.
    static juce::String componentClassId();

    static juce::MemoryBlock build (const juce::MemoryBlock& componentState);
};
