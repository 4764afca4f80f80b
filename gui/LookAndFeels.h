#pragma once

#include "gui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace vashel::gui
{
bool isOver (const juce::Component& component);
bool isPressed (const juce::Component& component);

// Rotary knob drawn by turning a vector artwork about its centre through
// 270 degrees, pointer straight up at mid-range.
class DrawableKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    // The artwork's rotation in radians for a slider position of 0..1.
    float angleFor (float sliderPosition) const noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    std::unique_ptr<juce::Drawable> knobImage;
    float angleOffset = 2.3561945f; // 0.75 pi
    float angleRange = 4.712389f;   // 1.5 pi
};

// A chevron that opens (pointing up) or closes (pointing down) a panel.
class VButtonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    // The three points of the chevron in a button of the given size.
    std::array<juce::Point<float>, 3> chevronPoints (float width, float height, bool pressed) const noexcept;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool pointsUp = true;
    float strokeWidth = 4.0f;
    juce::Colour colour;
};

// The maker's logo as a button, brightened on hover and shrunk while pressed.
class LogoButtonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::unique_ptr<juce::Drawable> normalImage;
    std::unique_ptr<juce::Drawable> hoverImage;
};

// A switch drawn as two dots: the solid one marks the state.
class ToggleButtonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    struct Dots
    {
        juce::Rectangle<float> solid, hollow;
    };

    // Where the two dots go in a switch of the given size.
    Dots dotsFor (int width, int height, bool ticked, bool pressed) const noexcept;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour colour;
    float lineWidth = 1.0f;
};

// A vertical capsule track with a tick at the unity level and a round thumb.
class SliderLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    struct Track
    {
        juce::Point<float> upperArcCentre, lowerArcCentre;
        float arcRadius;
        juce::Line<float> left, right, tick;
    };

    Track trackFor (int width, int height) const noexcept;
    // Centre of the thumb for the slider position JUCE hands over.
    juce::Point<float> thumbCentre (float x, float width, int sliderWidth, int sliderHeight, float sliderPos,
                                    float maxSliderPos) const noexcept;
    int thumbRadiusFor (int sliderWidth) const noexcept;

    int getSliderThumbRadius (juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    int lineWidth = 1;
};

// Labels whose text is never squashed, for the info panel.
class InfoPanelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

// A button that catches clicks and draws nothing.
class InvisibleButtonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};

// Tooltips in the panel's style: green box, orange rim and text.
class TooltipLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Font font{ juce::FontOptions (14.0f) };
    juce::Colour fillColour = palette::boxGreen;
    juce::Colour rimColour = palette::amber;
    juce::Colour textColour = palette::amber;
};

// A round level indicator: a rim, a dark disc and a glow whose opacity is the level.
class MeterLED final : public juce::Component
{
public:
    // Opacity 0..255 of the glow for a level (clamped to 0..1).
    static int glowAlpha (float level) noexcept;

    void paint (juce::Graphics&) override;

    juce::Colour offColour, onColour, rimColour;
    float rimWidth = 0.0f;
    float level = 0.0f;
};
} // namespace vashel::gui
