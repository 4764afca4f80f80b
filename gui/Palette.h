#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours, named once for every panel and look-and-feel.
namespace vashel::gui::palette
{
// The panels' amber: knob rims, switches, sliders, arrows, bubble text.
inline const juce::Colour amber{ 0xffffb82a };
// The box behind the value bubble and the tooltips.
inline const juce::Colour boxGreen{ 0xff395828 };
// The meter LEDs' dark disc and their glow.
inline const juce::Colour ledOff{ 0xff323232 };
inline const juce::Colour ledOn{ 0xffff4a51 };
// The info panel's lines.
inline const juce::Colour infoText{ 0xffa3a3a3 };
// Drawn over a control while the mouse is over it or presses it.
inline const juce::Colour highlight{ 0x33ffffff };
} // namespace vashel::gui::palette
