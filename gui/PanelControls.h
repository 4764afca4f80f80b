#pragma once

#include "gui/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vashel::gui
{
// Opens the host's own menu for a parameter (automation, MIDI learn) at a
// point of `control`, when the editor that holds the control has a host that
// offers one. Returns false when there is none.
bool showHostMenu (juce::Component& control, const juce::AudioProcessorParameter* parameter,
                   juce::Point<int> positionInControl);

// The readout that a touched control shows: the panel's green with an orange
// rim and orange text in the panel's font, beside the control, never over the
// control's own caption and always inside its parent. Its text keeps a height
// of at least `smallestScreenFontHeight` pixels on screen whatever the editor's
// scale.
class ValueBubble final : public juce::Component
{
public:
    ValueBubble();

    // Shows `text` beside `control`; `caption` is where the control's caption
    // lies, in the coordinates of the control's parent.
    void showFor (juce::Component& control, juce::Rectangle<int> caption, const juce::String& text);
    // Hides the bubble if it belongs to `control`.
    void hideFor (const juce::Component& control);
    bool isShowingFor (const juce::Component& control) const noexcept;
    const juce::String& getText() const noexcept { return text; }

    // The text's font height in the parent's units for a parent drawn at
    // `scale` screen pixels per unit.
    float fontHeightFor (float scale) const noexcept;

    // Where a bubble of `size` goes beside `target`, tried right, left, above
    // and below: the first that fits in `area` and leaves `caption` and the
    // `others` (other controls and their captions) free, else the first that
    // leaves `caption` free.
    static juce::Rectangle<int> place (juce::Rectangle<int> target, juce::Rectangle<int> caption,
                                       juce::Rectangle<int> area, juce::Point<int> size, int gap,
                                       const std::vector<juce::Rectangle<int>>& others = {});

    void paint (juce::Graphics&) override;

    juce::Colour fillColour = palette::boxGreen;
    juce::Colour rimColour = palette::amber;
    juce::Colour textColour = palette::amber;
    float nominalFontHeight = 18.0f;        // in the parent's units
    float smallestScreenFontHeight = 20.0f; // in screen pixels

private:
    juce::Component::SafePointer<juce::Component> owner;
    juce::String text;
    float fontHeight = 18.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubble)
};

// A knob or slider a musician can play: shows its value in a bubble while it
// is hovered or dragged, moves ten times more finely while Shift or Ctrl is
// held, one step per wheel notch, returns to its default on a double-click
// (installed by the parameter attachment) and opens the host's parameter menu
// on a right-click.
class PanelSlider final : public juce::Slider
{
public:
    static constexpr double kFineDragFactor = 0.1;

    // Which parameter the slider plays, the bubble it shows its value in, and
    // where its caption lies in its parent.
    void bind (juce::RangedAudioParameter* parameter, ValueBubble* bubble, juce::Rectangle<int> caption);

    // The bubble's text for the current value.
    juce::String valueText();

    static bool isFineDrag (const juce::ModifierKeys& mods) noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void valueChanged() override;
    void visibilityChanged() override;

    juce::RangedAudioParameter* parameter = nullptr;
    juce::Rectangle<int> caption;

private:
    void showBubble();
    void hideBubble();

    ValueBubble* bubble = nullptr;
    bool menuClick = false;
    juce::Point<float> lastMousePosition, playedMousePosition;
    float wheelRemainder = 0.0f;
    juce::Time lastWheelTime;
};

// A switch that opens the host's parameter menu on a right-click.
class PanelSwitch final : public juce::ToggleButton
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::AudioProcessorParameter* parameter = nullptr;

private:
    bool menuClick = false;
};

// The editor's resize grip in the panel's orange: three short diagonal strokes
// in the lower right of its box. A drag sizes `target` from the size at which
// `shown` appears in it, not from the target's own: a target that a host made
// wider or taller than what it shows takes the limits' shape at the pointer
// instead of jumping to fit its spare height or width.
class ResizeGrip final : public juce::ResizableCornerComponent
{
public:
    ResizeGrip (juce::Component& target, juce::ComponentBoundsConstrainer& limits, const juce::Component& shown);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    juce::Colour colour = palette::amber;

private:
    juce::Component& target;
    juce::ComponentBoundsConstrainer& limits;
    const juce::Component& shown;
    juce::Rectangle<int> dragStart;
};
} // namespace vashel::gui
