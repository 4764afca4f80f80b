#pragma once

#include "gui/LookAndFeels.h"
#include "gui/PanelControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The secondary controls: input and output level, output 2's shift, drift and
// the five switches.
class TalvorineHiddenPanel final : public juce::Component
{
public:
    explicit TalvorineHiddenPanel (juce::AudioProcessorValueTreeState& parameters);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Lets the sliders show their values in the main panel's bubble and every
    // control open the host's parameter menu.
    void bindControls (juce::AudioProcessorValueTreeState& tree, vashel::gui::ValueBubble& bubble);

    juce::Colour panelColour{ 0xffffb82a };
    std::unique_ptr<juce::Drawable> panelArtwork;
    vashel::gui::SliderLookAndFeel sliderLookAndFeel;
    vashel::gui::ToggleButtonLookAndFeel toggleLookAndFeel;
    vashel::gui::DrawableKnobLookAndFeel knobLookAndFeel;
    vashel::gui::VButtonLookAndFeel closeButtonLookAndFeel;
    juce::TextButton closeButton;
    juce::AudioProcessorValueTreeState& parameters;
    vashel::gui::PanelSlider inputLevel, outputLevel, shift, drift;
    vashel::gui::PanelSwitch sync, flip1, flip2, envelopeFlip, harmonic;
    // Declared after the controls they drive, so that they are destroyed first.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 4> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 5> buttonAttachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvorineHiddenPanel)
};
