/*
 * Sets up the controls of the panel that opens over the main one: four sliders, five switches and
 * the arrow that closes it. Setup has two stages: the constructor styles the controls and attaches
 * them to the parameters, then the owner calls bindControls to supply the value bubble and the
 * parameters themselves. Rows of the tables are matched to controls by index alone. Closing merely
 * hides the panel, so its attachments live on and the controls keep following their parameters.
 */
#include "gui/TalvorineHiddenPanel.h"

#include "gui/Artwork.h"
#include "processor/ParameterIds.h"

namespace
{
// The close arrow at the top, its box starting this far left of the
// panel's centre, and the column of switches, in panel units.
constexpr int kCloseButtonLeftOfCentre = 11;
// The x of 0 is filled in by resized, which centres the arrow from the panel's width.
const juce::Rectangle<int> closeButtonBounds{ 0, 15, 25, 11 };
const juce::Rectangle<int> firstSwitchBounds{ 326, 69, 36, 14 };
// Measured from top to top: with switches 14 units high, 5 units stay free between two of them.
constexpr int kSwitchSpacing = 19;

// One row per slider; bounds and caption are relative to this panel, not to the main one.
struct SliderPlace
{
    const char* parameterId;
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> caption; // the caption's outline in the artwork, with a margin
};

// Sliders in table order, in panel units: the levels' captions lie below
// them, shift's and drift's to the right of their knobs.
const std::array<SliderPlace, TalvorineHiddenPanel::kNumSliders> sliderPlaces{ {
    { ParameterIds::inputLevel, { 50, 68, 18, 99 }, { 51, 174, 16, 13 } },
    { ParameterIds::outputLevel, { 90, 68, 18, 99 }, { 83, 174, 32, 13 } },
    { ParameterIds::ptn2Phase, { 165, 66, 36, 36 }, { 206, 90, 41, 13 } },
    { ParameterIds::drift, { 165, 133, 36, 36 }, { 206, 157, 41, 13 } },
} };

// Switches in table order.
constexpr std::array<const char*, TalvorineHiddenPanel::kNumSwitches> switchIds{
    ParameterIds::ptnSync, ParameterIds::ptn1Flip, ParameterIds::ptn2Flip,
    ParameterIds::envFlip, ParameterIds::harmonic,
};

// Tells the two rotary controls from the two vertical level sliders, which decides both the slider
// style and the look-and-feel.
bool isKnob (size_t slider)
{
    return slider == TalvorineHiddenPanel::shiftKnob || slider == TalvorineHiddenPanel::driftKnob;
}
} // namespace

TalvorineHiddenPanel::TalvorineHiddenPanel (juce::AudioProcessorValueTreeState& parameters)
{
    sliderLookAndFeel.lineWidth = 2;
    sliderLookAndFeel.setColour (juce::Slider::trackColourId, vashel::gui::palette::amber);
    sliderLookAndFeel.setColour (juce::Slider::thumbColourId, vashel::gui::palette::amber);
    toggleLookAndFeel.colour = vashel::gui::palette::amber;
    toggleLookAndFeel.lineWidth = 2.5f;
    closeButtonLookAndFeel.pointsUp = false;
    closeButtonLookAndFeel.strokeWidth = 4.0f;
    closeButtonLookAndFeel.colour = vashel::gui::palette::amber;

    closeButton.onClick = [this] { setVisible (false); };
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (closeButton);

    knobLookAndFeel.knobImage = vashel::gui::artwork::knob36();
    // Held as pointers to the common base class, so that the choice between them in the loop has a
    // single type.
    juce::LookAndFeel* const knobLook = &knobLookAndFeel;
    juce::LookAndFeel* const levelLook = &sliderLookAndFeel;
    for (size_t s = 0; s < sliders.size(); ++s)
    {
        auto& slider = sliders[s];
        slider.setSliderStyle (isKnob (s) ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
        slider.setLookAndFeel (isKnob (s) ? knobLook : levelLook);
        slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        addAndMakeVisible (slider);
    }

    for (size_t s = 0; s < sliders.size(); ++s)
        sliderAttachments[s] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, sliderPlaces[s].parameterId, sliders[s]);
    // The attachment writes the switch's state to the parameter and sets the switch when the
    // parameter changes, so no click handler is needed.
    for (size_t s = 0; s < switches.size(); ++s)
        buttonAttachments[s] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, switchIds[s], switches[s]);

    for (auto& button : switches)
    {
        button.setLookAndFeel (&toggleLookAndFeel);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
    }
}

// Separate from the constructor because the bubble belongs to the owner. Until it has run, the
// sliders have no bubble to show and the switches' parameter pointers are null.
void TalvorineHiddenPanel::bindControls (juce::AudioProcessorValueTreeState& tree, vashel::gui::ValueBubble& bubble)
{
    for (size_t s = 0; s < sliders.size(); ++s)
        sliders[s].bind (tree.getParameter (sliderPlaces[s].parameterId), &bubble, sliderPlaces[s].caption);
    // Switches show no value, so they get just the parameter, which their right-click menu needs.
    for (size_t s = 0; s < switches.size(); ++s)
        switches[s].parameter = tree.getParameter (switchIds[s]);
}

void TalvorineHiddenPanel::paint (juce::Graphics& g)
{
    // Loaded on the first paint, so a panel that is never opened does not load its artwork. If
    // loading gives null, the controls appear without a background and the next paint tries again.
    if (panelArtwork == nullptr)
        panelArtwork = vashel::gui::artwork::hiddenPanel();
    if (panelArtwork != nullptr)
        panelArtwork->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void TalvorineHiddenPanel::resized()
{
    // At a width of 394 the arrow starts at 394 / 2 - 11 = 186. It is the one control whose place
    // depends on the panel's size.
    closeButton.setBounds (closeButtonBounds.withX (getWidth() / 2 - kCloseButtonLeftOfCentre));
    for (size_t s = 0; s < sliders.size(); ++s)
        sliders[s].setBounds (sliderPlaces[s].bounds);

    // Walks down the column from the first switch: tops at 69, 88, 107, 126 and 145, in the order
    // of switchIds.
    auto bounds = firstSwitchBounds;
    for (auto& button : switches)
    {
        button.setBounds (bounds);
        bounds.translate (0, kSwitchSpacing);
    }
}
