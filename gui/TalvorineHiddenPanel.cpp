#include "gui/TalvorineHiddenPanel.h"

#include "gui/Artwork.h"
#include "processor/ParameterIds.h"

namespace
{
constexpr int kSwitchSpacing = 19;
} // namespace

TalvorineHiddenPanel::TalvorineHiddenPanel (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
    sliderLookAndFeel.lineWidth = 2;
    sliderLookAndFeel.setColour (juce::Slider::trackColourId, panelColour);
    sliderLookAndFeel.setColour (juce::Slider::thumbColourId, panelColour);
    toggleLookAndFeel.colour = panelColour;
    toggleLookAndFeel.lineWidth = 2.5f;
    closeButtonLookAndFeel.pointsUp = false;
    closeButtonLookAndFeel.strokeWidth = 4.0f;
    closeButtonLookAndFeel.colour = panelColour;

    closeButton.onClick = [this] { setVisible (false); };
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (closeButton);

    const auto setUpSlider = [this] (juce::Slider& slider, juce::Slider::SliderStyle style, juce::LookAndFeel& look)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
        slider.setLookAndFeel (&look);
        slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        addAndMakeVisible (slider);
    };
    setUpSlider (inputLevel, juce::Slider::LinearVertical, sliderLookAndFeel);
    setUpSlider (outputLevel, juce::Slider::LinearVertical, sliderLookAndFeel);
    knobLookAndFeel.knobImage = vashel::gui::artwork::knob36();
    setUpSlider (shift, juce::Slider::RotaryHorizontalVerticalDrag, knobLookAndFeel);
    setUpSlider (drift, juce::Slider::RotaryHorizontalVerticalDrag, knobLookAndFeel);

    namespace id = ParameterIds;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    sliderAttachments = { std::make_unique<SliderAttachment> (parameters, id::inputLevel, inputLevel),
                          std::make_unique<SliderAttachment> (parameters, id::outputLevel, outputLevel),
                          std::make_unique<SliderAttachment> (parameters, id::ptn2Phase, shift),
                          std::make_unique<SliderAttachment> (parameters, id::drift, drift) };
    buttonAttachments = { std::make_unique<ButtonAttachment> (parameters, id::ptnSync, sync),
                          std::make_unique<ButtonAttachment> (parameters, id::ptn1Flip, flip1),
                          std::make_unique<ButtonAttachment> (parameters, id::ptn2Flip, flip2),
                          std::make_unique<ButtonAttachment> (parameters, id::envFlip, envelopeFlip),
                          std::make_unique<ButtonAttachment> (parameters, id::harmonic, harmonic) };

    for (auto* button : { &sync, &flip1, &flip2, &envelopeFlip, &harmonic })
    {
        button->setLookAndFeel (&toggleLookAndFeel);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
    }
}

void TalvorineHiddenPanel::bindControls (juce::AudioProcessorValueTreeState& tree, vashel::gui::ValueBubble& bubble)
{
    namespace id = ParameterIds;
    // Captions in panel units, from the artwork, with a margin: the levels'
    // below their sliders, shift's and drift's to the right of their knobs.
    inputLevel.bind (tree.getParameter (id::inputLevel), &bubble, { 51, 174, 16, 13 });
    outputLevel.bind (tree.getParameter (id::outputLevel), &bubble, { 83, 174, 32, 13 });
    shift.bind (tree.getParameter (id::ptn2Phase), &bubble, { 206, 90, 41, 13 });
    drift.bind (tree.getParameter (id::drift), &bubble, { 206, 157, 41, 13 });

    sync.parameter = tree.getParameter (id::ptnSync);
    flip1.parameter = tree.getParameter (id::ptn1Flip);
    flip2.parameter = tree.getParameter (id::ptn2Flip);
    envelopeFlip.parameter = tree.getParameter (id::envFlip);
    harmonic.parameter = tree.getParameter (id::harmonic);
}

void TalvorineHiddenPanel::paint (juce::Graphics& g)
{
    if (panelArtwork == nullptr)
        panelArtwork = vashel::gui::artwork::hiddenPanel();
    if (panelArtwork != nullptr)
        panelArtwork->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void TalvorineHiddenPanel::resized()
{
    closeButton.setBounds (getWidth() / 2 - 11, 15, 25, 11);
    inputLevel.setBounds (50, 68, 18, 99);
    outputLevel.setBounds (90, 68, 18, 99);
    shift.setBounds (165, 66, 36, 36);
    drift.setBounds (165, 133, 36, 36);

    int y = 69;
    for (auto* button : { &sync, &flip1, &flip2, &envelopeFlip, &harmonic })
    {
        button->setBounds (326, y, 36, 14);
        y += kSwitchSpacing;
    }
}
