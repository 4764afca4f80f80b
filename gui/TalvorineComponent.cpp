/*
 * Builds the main panel from tables of positions in design units, connects its knobs to the
 * processor's parameters and polls the processor for the LED levels. One Knob value indexes a
 * knob, its row in knobPlaces and its slider attachment, so that table must keep the enum's order.
 * The constructor sets up the knobs, then attaches their parameters, then lets the sync parameter
 * choose which speed knob shows. Layout and painting use the fixed design size, and the wrapping
 * editor scales the whole component with a transform.
 */
#include "gui/TalvorineComponent.h"

#include "BuildId.h"
#include "gui/Artwork.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

namespace
{
constexpr float kLedRimWidth = 5.0f;
constexpr float kInfoFontHeight = 19.0f;

struct KnobPlace
{
    // Used both to bind the value bubble and to create the slider attachment, so a knob and its
    // readout follow the same parameter.
    const char* parameterId;
    int x, y, size;
    juce::Rectangle<int> caption; // the caption's outline in the artwork, with a margin
};

// Knobs in table order: identifier, bounds and caption in design units. The
// small knobs' captions lie below them, the large knobs' above.
const std::array<KnobPlace, TalvorineComponent::kNumKnobs> knobPlaces{ {
    { ParameterIds::ptnSpeed, 35, 53, 90, { 55, 144, 50, 14 } },
    { ParameterIds::ptnSyncSpeed, 35, 53, 90, { 55, 144, 50, 14 } },
    { ParameterIds::ptnShape, 192, 53, 90, { 211, 144, 52, 14 } },
    { ParameterIds::ptnPattern1, 35, 180, 90, { 39, 271, 82, 14 } },
    { ParameterIds::ptnPattern2, 192, 180, 90, { 196, 271, 82, 14 } },
    { ParameterIds::ptnWidth, 35, 307, 90, { 53, 398, 54, 14 } },
    { ParameterIds::ptnEnvTo, 192, 307, 90, { 209, 398, 56, 14 } },
    { ParameterIds::envSpeed, 350, 53, 90, { 370, 144, 50, 14 } },
    { ParameterIds::envSens, 350, 180, 90, { 375, 271, 40, 14 } },
    { ParameterIds::toneColor, 508, 53, 90, { 527, 144, 52, 14 } },
    { ParameterIds::toneSlope, 508, 180, 90, { 528, 271, 50, 14 } },
    { ParameterIds::modPtn, 350, 320, 90, { 361, 411, 68, 14 } },
    { ParameterIds::modEnv, 508, 320, 90, { 514, 411, 78, 14 } },
    { ParameterIds::mainFrequency, 668, 70, 144, { 677, 46, 126, 21 } },
    { ParameterIds::mainResonance, 847, 70, 144, { 855, 46, 128, 18 } },
} };

// The order in which resized places the knobs.
constexpr std::array<TalvorineComponent::Knob, TalvorineComponent::kNumKnobs> layoutOrder{
    TalvorineComponent::speedKnob,       TalvorineComponent::syncSpeedKnob, TalvorineComponent::pattern1Knob,
    TalvorineComponent::widthKnob,       TalvorineComponent::shapeKnob,     TalvorineComponent::pattern2Knob,
    TalvorineComponent::envToKnob,       TalvorineComponent::envSpeedKnob,  TalvorineComponent::envSensKnob,
    TalvorineComponent::colourKnob,      TalvorineComponent::slopeKnob,     TalvorineComponent::modPatternKnob,
    TalvorineComponent::modEnvelopeKnob, TalvorineComponent::frequencyKnob, TalvorineComponent::resonanceKnob,
};

// Indexed by meter number, the same number that is passed to the processor's meterReading.
constexpr std::array<juce::Point<int>, 4> ledPlaces{ { { 72, 14 }, { 229, 14 }, { 348, 14 }, { 656, 14 } } };
constexpr int kLedSize = 15;

// Bounds in design units: the arrow that opens the hidden panel below the
// frequency knob, the hidden panel over the lower right, the logo in the top
// right corner.
const juce::Rectangle<int> hiddenPanelButtonBounds{ 814, 403, 25, 11 };
// Reaches the design's right and bottom edges exactly: 630 + 394 = 1024 and 226 + 206 = 432. It
// also covers the arrow button that opens it.
const juce::Rectangle<int> hiddenPanelBounds{ 630, 226, 394, 206 };
const juce::Rectangle<int> logoButtonBounds{ 988, 12, 25, 20 };
} // namespace

// The tree must already hold ptnSync, as the pointer it returns is dereferenced here. The callback
// touches the knobs, which are declared before the attachment and so exist by then.
TalvorineComponent::TalvorineComponent (TalvorineAudioProcessor& owner) :
    processor (owner), syncAttachment (*owner.valueTreeState().getParameter (ParameterIds::ptnSync),
                                       [this] (float value) { showSpeedKnobFor (ParameterIds::isOn (value)); }),
    hiddenPanel (owner.valueTreeState())
{
    hiddenPanelButtonLookAndFeel.pointsUp = true;
    hiddenPanelButtonLookAndFeel.strokeWidth = 4.0f;

    // Two images because the table has two knob sizes: 144 units for frequency and resonance, 90
    // for the others.
    knobLookAndFeel.knobImage = vashel::gui::artwork::knob90();
    mainKnobLookAndFeel.knobImage = vashel::gui::artwork::knob144();

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        auto& knob = knobs[k];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
        knob.setLookAndFeel (k == frequencyKnob || k == resonanceKnob ? &mainKnobLookAndFeel : &knobLookAndFeel);
        knob.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        addAndMakeVisible (knob);
    }

    // Every knob shows its value in the panel's own bubble while touched.
    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k].bind (processor.valueTreeState().getParameter (knobPlaces[k].parameterId), &valueBubble,
                       knobPlaces[k].caption);

    // An attachment gives its knob the parameter's range and current value and keeps both in step.
    // The speed knob that is hidden has one too, so swapping the two needs no copying of values.
    for (size_t k = 0; k < knobs.size(); ++k)
        sliderAttachments[k] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.valueTreeState(), knobPlaces[k].parameterId, knobs[k]);
    // Has to follow the loop that adds the knobs: addAndMakeVisible shows both speed knobs on the
    // same spot, and this call hides the one not in use.
    syncAttachment.sendInitialUpdate();

    for (auto& led : meterLeds)
    {
        led.rimColour = vashel::gui::palette::amber;
        led.offColour = vashel::gui::palette::ledOff;
        led.onColour = vashel::gui::palette::ledOn;
        led.rimWidth = kLedRimWidth;
        addAndMakeVisible (led);
    }

    // 33 ms gives about 30 meter updates a second.
    startTimer (kMeterTimerIntervalMs);

    hiddenPanelButtonLookAndFeel.colour = vashel::gui::palette::amber;
    hiddenPanelButton.onClick = [this] { hiddenPanel.setVisible (true); };
    hiddenPanelButton.setLookAndFeel (&hiddenPanelButtonLookAndFeel);
    hiddenPanelButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hiddenPanelButton.setTooltip ("More controls");
    addAndMakeVisible (hiddenPanelButton);
    // Added hidden, and after the knobs so that it lies in front of them once opened.
    addChildComponent (hiddenPanel);

    logoButtonLookAndFeel.normalImage = vashel::gui::artwork::logoNormal();
    logoButtonLookAndFeel.hoverImage = vashel::gui::artwork::logoHover();
    logoButton.onClick = [this] { infoPanel.setVisible (true); };
    logoButton.setLookAndFeel (&logoButtonLookAndFeel);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.setTooltip ("About");
    addAndMakeVisible (logoButton);

    infoPanel.setUp (JucePlugin_ManufacturerWebsite, JucePlugin_ManufacturerEmail, processor.getName(),
                     JucePlugin_VersionString, kBuildId, vashel::gui::artwork::labelFont (kInfoFontHeight),
                     vashel::gui::artwork::makerLogo());
    infoPanel.setLookAndFeel (&infoPanelLookAndFeel);
    addChildComponent (infoPanel);

    panelArtwork = vashel::gui::artwork::mainPanel();

    // The bubble is added last, which puts it in front of its siblings, and stays invisible until
    // a control shows it.
    hiddenPanel.bindControls (processor.valueTreeState(), valueBubble);
    addChildComponent (valueBubble);
}

// Members are destroyed in reverse order of declaration, so each look-and-feel set here outlives
// the components that use it. Keep that order in the header.
TalvorineComponent::~TalvorineComponent() = default;

void TalvorineComponent::paint (juce::Graphics& g)
{
    // Without artwork nothing is drawn. Otherwise it is stretched to the design rectangle,
    // whatever its own proportions.
    if (panelArtwork != nullptr)
        panelArtwork->drawWithin (g,
                                  { 0.0f, 0.0f, static_cast<float> (kDesignWidth), static_cast<float> (kDesignHeight) },
                                  juce::RectanglePlacement::stretchToFit, 1.0f);
}

void TalvorineComponent::resized()
{
    // layoutOrder must name each knob once. A missing entry would be filled with zero, which is
    // speedKnob, and the omitted knob would keep empty bounds.
    for (const auto k : layoutOrder)
    {
        // Looked up by enum value, not by loop position: the third entry, pattern1Knob, has value
        // 3 and takes the fourth row, at 35, 180.
        const auto& place = knobPlaces[k];
        knobs[k].setBounds (place.x, place.y, place.size, place.size);
    }

    for (size_t i = 0; i < meterLeds.size(); ++i)
        meterLeds[i].setBounds (ledPlaces[i].x, ledPlaces[i].y, kLedSize, kLedSize);

    hiddenPanelButton.setBounds (hiddenPanelButtonBounds);
    hiddenPanel.setBounds (hiddenPanelBounds);
    logoButton.setBounds (logoButtonBounds);
    infoPanel.setBounds (0, 0, kDesignWidth, kDesignHeight);
}

// Keeps exactly one of the two overlapping speed knobs visible.
void TalvorineComponent::showSpeedKnobFor (bool synced)
{
    knobs[speedKnob].setVisible (! synced);
    knobs[syncSpeedKnob].setVisible (synced);
}

bool TalvorineComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && infoPanel.isVisible())
    {
        infoPanel.setVisible (false);
        return true;
    }
    // Unused keys, including Escape while the info panel is closed, are passed on to the parent
    // component.
    return false;
}

void TalvorineComponent::updateMeters()
{
    for (int meter = 0; meter < static_cast<int> (meterLeds.size()); ++meter)
        showMeterReading (meter, processor.meterReading (meter));
}

// `meter` must be 0 to 3, as it indexes the LED array directly. A reading of 1.7 shows as 1.
void TalvorineComponent::showMeterReading (int meter, float reading)
{
    auto& led = meterLeds[static_cast<size_t> (meter)];
    led.level = juce::jlimit (0.0f, 1.0f, reading);
    led.repaint();
}

void TalvorineComponent::timerCallback()
{
    updateMeters();
}
