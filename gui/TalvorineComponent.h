#pragma once

#include "gui/InfoPanel.h"
#include "gui/LookAndFeels.h"
#include "gui/PanelControls.h"
#include "gui/TalvorineHiddenPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class TalvorineAudioProcessor;

// The main panel, always laid out in 1024 x 432 design units: the artwork,
// fifteen knobs, four level LEDs, and the buttons that open the hidden and
// the info panels.
class TalvorineComponent final : public juce::Component, private juce::Timer
{
public:
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 432;
    static constexpr int kMeterTimerIntervalMs = 33;
    static constexpr int kNumKnobs = 15;

    // Knobs in table order; the first two share one place.
    enum Knob
    {
        speedKnob,
        syncSpeedKnob,
        shapeKnob,
        pattern1Knob,
        pattern2Knob,
        widthKnob,
        envToKnob,
        envSpeedKnob,
        envSensKnob,
        colourKnob,
        slopeKnob,
        modPatternKnob,
        modEnvelopeKnob,
        frequencyKnob,
        resonanceKnob
    };

    explicit TalvorineComponent (TalvorineAudioProcessor& processor);
    ~TalvorineComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Escape closes the info panel.
    bool keyPressed (const juce::KeyPress&) override;

    // Copies the published level readings into the LEDs.
    void updateMeters();
    // Shows one meter's reading on its LED, clamped to 0..1.
    void showMeterReading (int meter, float reading);

    vashel::gui::PanelSlider& getKnob (Knob knob) noexcept { return knobs[knob]; }
    TalvorineHiddenPanel& getHiddenPanel() noexcept { return hiddenPanel; }
    vashel::gui::InfoPanel& getInfoPanel() noexcept { return infoPanel; }
    const vashel::gui::ValueBubble& getValueBubble() const noexcept { return valueBubble; }

private:
    void showSpeedKnobFor (bool synced);
    void timerCallback() override;

    TalvorineAudioProcessor& processor;
    vashel::gui::DrawableKnobLookAndFeel knobLookAndFeel;
    vashel::gui::DrawableKnobLookAndFeel mainKnobLookAndFeel;
    vashel::gui::VButtonLookAndFeel hiddenPanelButtonLookAndFeel;
    vashel::gui::LogoButtonLookAndFeel logoButtonLookAndFeel;
    juce::TextButton hiddenPanelButton;
    juce::TextButton logoButton;
    std::array<vashel::gui::PanelSlider, kNumKnobs> knobs;
    // Declared after the knobs, so that they are destroyed first.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, kNumKnobs> sliderAttachments;
    // Shows the free or the synced speed knob as PTN Sync says, on the
    // message thread whichever thread changed the parameter.
    juce::ParameterAttachment syncAttachment;
    std::unique_ptr<juce::Drawable> panelArtwork;
    std::array<vashel::gui::MeterLED, 4> meterLeds;
    TalvorineHiddenPanel hiddenPanel;
    vashel::gui::InfoPanelLookAndFeel infoPanelLookAndFeel;
    vashel::gui::InfoPanel infoPanel;
    // Shows the value of the knob or slider being touched, over everything.
    vashel::gui::ValueBubble valueBubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvorineComponent)
};
