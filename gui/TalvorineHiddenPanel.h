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
    static constexpr int kNumSliders = 4;
    static constexpr int kNumSwitches = 5;

    // Sliders in table order: the two levels, then the two small knobs.
    enum SliderControl
    {
        inputLevelSlider,
        outputLevelSlider,
        shiftKnob,
        driftKnob
    };

    // Switches in table order, top to bottom.
    enum SwitchControl
    {
        syncSwitch,
        flip1Switch,
        flip2Switch,
        envelopeFlipSwitch,
        harmonicSwitch
    };

    explicit TalvorineHiddenPanel (juce::AudioProcessorValueTreeState& parameters);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Lets the sliders show their values in the main panel's bubble and every
    // control open the host's parameter menu.
    void bindControls (juce::AudioProcessorValueTreeState& tree, vashel::gui::ValueBubble& bubble);

    vashel::gui::PanelSlider& getSlider (SliderControl control) noexcept { return sliders[control]; }
    vashel::gui::PanelSwitch& getSwitch (SwitchControl control) noexcept { return switches[control]; }

private:
    std::unique_ptr<juce::Drawable> panelArtwork;
    vashel::gui::SliderLookAndFeel sliderLookAndFeel;
    vashel::gui::ToggleButtonLookAndFeel toggleLookAndFeel;
    vashel::gui::DrawableKnobLookAndFeel knobLookAndFeel;
    vashel::gui::VButtonLookAndFeel closeButtonLookAndFeel;
    juce::TextButton closeButton;
    std::array<vashel::gui::PanelSlider, kNumSliders> sliders;
    std::array<vashel::gui::PanelSwitch, kNumSwitches> switches;
    // Declared after the controls they drive, so that they are destroyed first.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, kNumSliders> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, kNumSwitches> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvorineHiddenPanel)
};
