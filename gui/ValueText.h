#pragma once

#include <juce_core/juce_core.h>

// What the editor's value bubble says about a parameter value, in the units a
// musician thinks in. Pure: no window, no processor.
namespace vashel::gui
{
// `parameterId` is one of ParameterIds; `plainValue` the parameter's plain
// value (0..1 for the continuous controls, the item index for a choice);
// `hostText` the parameter's own text for that value, which hosts show and
// which a choice's bubble is made from. An unknown identifier gives
// `hostText` unchanged.
juce::String valueText (const juce::String& parameterId, float plainValue, const juce::String& hostText);

// The pieces, for tests and for other readouts.
juce::String frequencyText (float hertz);
juce::String levelText (float gain);
juce::String noteValueText (const juce::String& noteValue);
} // namespace vashel::gui
