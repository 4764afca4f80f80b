#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's vector artwork and font, held in the plug-in as data and
// parsed when a panel is built. A drawing that fails to parse comes back
// empty, and the panels draw without it.
namespace vashel::gui::artwork
{
std::unique_ptr<juce::Drawable> mainPanel();
std::unique_ptr<juce::Drawable> hiddenPanel();
std::unique_ptr<juce::Drawable> knob90();
std::unique_ptr<juce::Drawable> knob144();
std::unique_ptr<juce::Drawable> knob36();
std::unique_ptr<juce::Drawable> logoNormal();
std::unique_ptr<juce::Drawable> logoHover();
std::unique_ptr<juce::Drawable> makerLogo();

// Nunito Bold at the given height, or the default typeface at that height
// when the font data is missing or unusable.
juce::Font labelFont (float height);
} // namespace vashel::gui::artwork
