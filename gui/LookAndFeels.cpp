/*
 * Draws the editor's knobs, chevrons, logo button, switches, sliders, labels, tooltips and level
 * lights in place of JUCE's stock look. Knob, chevron, switch and slider take their geometry from
 * const helpers that depend only on their arguments and the public fields, and then paint it.
 * Whether the mouse is over or pressing a control is asked of the control itself, not read from
 * the flags JUCE passes in. The translucent highlight goes on last, so that it tints what is
 * already drawn.
 */
#include "gui/LookAndFeels.h"

#include <algorithm>
#include <cmath>

namespace vashel::gui
{
bool isOver (const juce::Component& component)
{
    // False leaves out child components: only the mouse over this component itself counts.
    return component.isMouseOver (false);
}
bool isPressed (const juce::Component& component)
{
    return component.isMouseButtonDown (false);
}

// -----------------------------------------------------------------------------

float DrawableKnobLookAndFeel::angleFor (float sliderPosition) const noexcept
{
    // With the default fields, position 0 gives -2.356 (-135 degrees), 0.5 gives 0 and 1 gives
    // 2.356 (+135 degrees).
    return sliderPosition * angleRange - angleOffset;
}

void DrawableKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                                float, float, juce::Slider& slider)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    if (knobImage != nullptr)
    {
        // setTransform replaces the previous rotation instead of adding to it, so the angle
        // depends on this slider position alone. The pivot is the middle of the given area, so the
        // artwork has to be centred there to turn without wobbling.
        knobImage->setTransform (juce::AffineTransform::rotation (angleFor (sliderPos), w / 2.0f, h / 2.0f));
        knobImage->draw (g, 1.0f);
    }

    // The pressed test keeps the highlight on during a drag that has left the knob.
    if (isOver (slider) || isPressed (slider))
    {
        g.setColour (palette::highlight);
        g.fillEllipse (0.0f, 0.0f, w, h);
    }
}

// -----------------------------------------------------------------------------

std::array<juce::Point<float>, 3> VButtonLookAndFeel::chevronPoints (float width, float height,
                                                                     bool pressed) const noexcept
{
    // Half the stroke width keeps the thick line and its round ends inside the button; pressing
    // adds 0.35 of the stroke on every side, which shrinks the chevron. For 20 x 12 with stroke 4
    // and pointsUp, the points are (2, 10), (10, 2), (18, 10); pressed, the inset of 1.4 makes
    // them (3.4, 8.6), (10, 3.4), (16.6, 8.6).
    const float inset = pressed ? 0.35f * strokeWidth : 0.0f;
    const float left = 0.5f * strokeWidth + inset;
    const float top = left;
    const float right = width - 0.5f * strokeWidth - inset;
    const float bottom = height - 0.5f * strokeWidth - inset;

    if (pointsUp)
        return { { { left, bottom }, { width / 2.0f, top }, { right, bottom } } };
    return { { { left, top }, { width / 2.0f, bottom }, { right, top } } };
}

void VButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const bool pressed = isPressed (button);
    const auto points =
        chevronPoints (static_cast<float> (button.getWidth()), static_cast<float> (button.getHeight()), pressed);
    juce::Path chevron;
    chevron.startNewSubPath (points[0]);
    chevron.lineTo (points[1]);
    chevron.lineTo (points[2]);

    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);
    g.strokePath (chevron, stroke);

    // The same path is stroked again, so the highlight covers the chevron and not the button's
    // whole rectangle.
    if (isOver (button) && ! pressed)
    {
        g.setColour (palette::highlight);
        g.strokePath (chevron, stroke);
    }
}

// -----------------------------------------------------------------------------

void LogoButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                  bool)
{
    const bool pressed = isPressed (button);
    // Scaling about the centre keeps the logo in place: on a button 100 wide the edges move to 5
    // and 95. The transform must be set before the drawing below to have an effect.
    if (pressed)
        g.addTransform (juce::AffineTransform::scale (0.9f, 0.9f, static_cast<float> (button.getWidth()) / 2.0f,
                                                      static_cast<float> (button.getHeight()) / 2.0f));

    // Both drawings are needed even when the mouse is elsewhere; with either one missing, nothing
    // is drawn.
    if (normalImage == nullptr || hoverImage == nullptr)
        return;

    normalImage->draw (g, 1.0f);
    // The hover drawing is laid over the normal one at a fifth of its opacity, so it tints the
    // logo and does not replace it.
    if (isOver (button) && ! pressed)
        hoverImage->draw (g, 0.2f);
}

// -----------------------------------------------------------------------------

ToggleButtonLookAndFeel::Dots ToggleButtonLookAndFeel::dotsFor (int width, int height, bool ticked,
                                                                bool pressed) const noexcept
{
    const float r = lineWidth / 2.0f;
    const float w = static_cast<float> (width);
    const float h = static_cast<float> (height);
    // Pressing moves both dots towards the middle until they overlap by one line width. For 40 x
    // 16 with lineWidth 2, r is 1 and shift is 20 - 16 + 1 = 5: unticked, the solid dot spans 5 to
    // 21 and the hollow one, rim included, 19 to 35. Unpressed they span 0 to 16 and 24 to 40.
    const float shift = pressed ? static_cast<float> (width / 2) - h + r : 0.0f;
    // An ellipse's outline is drawn half outside its rectangle, so the hollow dot is smaller by
    // one line width and offset by r to end up as large as the solid one.
    const float inner = h - lineWidth;

    if (ticked)
        return { { w - h - shift, 0.0f, h, h }, { r + shift, r, inner, inner } };
    return { { shift, 0.0f, h, h }, { w - h + r - shift, r, inner, inner } };
}

void ToggleButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float, float, float, float,
                                           bool ticked, bool, bool, bool)
{
    // The whole component is the switch; the tick box rectangle JUCE passes in is ignored.
    const int width = component.getWidth();
    const int height = component.getHeight();
    const bool pressed = isPressed (component);
    const auto dots = dotsFor (width, height, ticked, pressed);

    g.setColour (colour);
    // Either way the left dot is drawn first and the right one second, so the right one lies on
    // top where they overlap while pressed.
    if (ticked)
    {
        g.drawEllipse (dots.hollow, lineWidth);
        g.fillEllipse (dots.solid);
    }
    else
    {
        g.fillEllipse (dots.solid);
        g.drawEllipse (dots.hollow, lineWidth);
    }

    if (isOver (component) && ! pressed)
    {
        const auto h = static_cast<float> (height);
        const int half = height / 2;
        // Two end circles and the rectangle between their centres make one path, filled once, so
        // the translucent colour is not doubled where they overlap. At 40 x 16 the rectangle runs
        // from 8 to 32.
        juce::Path pill;
        pill.addEllipse (0.0f, 0.0f, h, h);
        pill.addEllipse (static_cast<float> (width - height), 0.0f, h, h);
        pill.addRectangle (static_cast<float> (half), 0.0f, static_cast<float> (std::max (0, width - 2 * half)), h);
        // Non-zero winding fills the overlaps; the even-odd rule would leave holes there.
        pill.setUsingNonZeroWinding (true);
        g.setColour (palette::highlight);
        g.fillPath (pill);
    }
}

// -----------------------------------------------------------------------------

namespace
{
// The tick sits where the thumb's centre is at the unity level setting.
constexpr float kTickPosition = 0.35f;
} // namespace

int SliderLookAndFeel::thumbRadiusFor (int sliderWidth) const noexcept
{
    // The line width is taken off so that the thumb stays within the track's outline: width 30
    // with lineWidth 2 gives 15 - 2 = 13.
    return static_cast<int> (static_cast<float> (sliderWidth) * 0.5f) - lineWidth;
}

int SliderLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // JUCE shortens the slider's travel by this radius at both ends, so it has to be the radius
    // that is drawn.
    return thumbRadiusFor (slider.getWidth());
}

SliderLookAndFeel::Track SliderLookAndFeel::trackFor (int width, int height) const noexcept
{
    const auto lw = static_cast<float> (lineWidth);
    const float r = lw / 2.0f;
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto half = static_cast<float> (width / 2);
    // For 30 x 120 with lineWidth 2, the arcs are centred at (15, 15) and (15, 105) with radius
    // 14, the sides run at x = 1 and x = 29 between y = 15 and y = 105, and the tick lies at y =
    // 0.35 * 120 = 42.
    return { { half, half },
             { half, h - half },
             half - r,
             { r, half, r, h - half },
             { w - r, half, w - r, h - half },
             { r, kTickPosition * h, w - r, kTickPosition * h } };
}

juce::Point<float> SliderLookAndFeel::thumbCentre (float x, float width, int sliderWidth, int sliderHeight,
                                                   float sliderPos, float maxSliderPos) const noexcept
{
    const auto lw = static_cast<float> (lineWidth);
    const float r = lw / 2.0f;
    const auto tr = static_cast<float> (thumbRadiusFor (sliderWidth));
    // Turns the position into a fraction of maxSliderPos, which must not be zero.
    const float f = sliderPos / maxSliderPos;
    // For 30 x 120 with lineWidth 2, tr is 13 and yc is 103 * f + 2. At f = 1 the centre is at
    // 105.25 with the quarter of r added below, so the thumb ends at 118.25, just inside the
    // slider.
    const float yc = (static_cast<float> (sliderHeight) - tr - 2.0f * lw) * f + lw;
    return { x + width / 2.0f, yc + 0.25f * r };
}

void SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int, int width, int, float sliderPos, float,
                                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const int w = slider.getWidth();
    const int h = slider.getHeight();
    const auto lw = static_cast<float> (lineWidth);
    // The track is laid out from the slider's full size, while the thumb's horizontal centre
    // further down comes from the area JUCE passes in.
    const auto track = trackFor (w, h);
    const float pi = juce::MathConstants<float>::pi;

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    juce::Path capsule;
    // The angles run from the right-hand side over the top to the left. The final true starts a
    // new sub-path, so no line joins this arc to the other one.
    capsule.addCentredArc (track.upperArcCentre.x, track.upperArcCentre.y, track.arcRadius, track.arcRadius, 1.5f * pi,
                           pi, 0.0f, true);
    g.drawLine (track.left, lw);
    g.drawLine (track.right, lw);
    g.drawLine (track.tick, lw);
    capsule.addCentredArc (track.lowerArcCentre.x, track.lowerArcCentre.y, track.arcRadius, track.arcRadius, 0.5f * pi,
                           pi, 0.0f, true);
    // Butt ends stop the arcs exactly where the straight sides begin.
    g.strokePath (capsule, juce::PathStrokeType (lw, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    const auto tr = static_cast<float> (thumbRadiusFor (w));
    const auto centre = thumbCentre (static_cast<float> (x), static_cast<float> (width), w, h, sliderPos, maxSliderPos);
    g.fillEllipse (centre.x - tr, centre.y - tr, 2.0f * tr, 2.0f * tr);

    if (isOver (slider) || isPressed (slider))
    {
        const auto fw = static_cast<float> (w);
        const auto fh = static_cast<float> (h);
        const int half = w / 2;
        juce::Path outline;
        outline.addEllipse (0.0f, 0.0f, fw, fw);
        outline.addEllipse (0.0f, fh - fw, fw, fw);
        outline.addRectangle (0.0f, static_cast<float> (half), fw, static_cast<float> (h - 2 * half));
        outline.setUsingNonZeroWinding (true);
        g.setColour (palette::highlight);
        g.fillPath (outline);
    }
}

// -----------------------------------------------------------------------------

void InfoPanelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While a label is being edited its text editor shows the text, so only the background and the
    // outline are drawn here.
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setFont (getLabelFont (label));
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
        // drawText never squeezes the letters to fit, and false turns off the ellipsis: text that
        // is too long is cut instead.
        g.drawText (label.getText(), textArea, label.getJustificationType(), false);
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

// -----------------------------------------------------------------------------

juce::Rectangle<int> TooltipLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                                           juce::Rectangle<int> parentArea)
{
    const float height = font.getHeight();
    // The extra font height leaves half of it free on each side of the centred text.
    const int w = static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (font, tipText) + height));
    const int h = static_cast<int> (std::ceil (height * 1.5f));
    const int offset = juce::roundToInt (height);
    // The tooltip opens towards the middle of the parent. At font height 14, a text 100 wide makes
    // a box of 114 x 21 with offset 14; in an 800 x 500 parent, a mouse at (700, 400) puts it at
    // (572, 372) and one at (100, 100) at (114, 114).
    return juce::Rectangle<int> (
               position.x > parentArea.getCentreX() ? position.x - w - offset : position.x + offset,
               position.y > parentArea.getCentreY() ? position.y - h - offset / 2 : position.y + offset, w, h)
        .constrainedWithin (parentArea);
}

void TooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The rim grows with the font, 1.4 at height 14, but is never thinner than 1.
    const float rim = std::max (1.0f, font.getHeight() / 10.0f);
    const auto box =
        juce::Rectangle<float> (static_cast<float> (width), static_cast<float> (height)).reduced (rim / 2.0f);
    g.setColour (fillColour);
    g.fillRect (box);
    g.setColour (rimColour);
    g.drawRect (box, rim);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (static_cast<float> (width), static_cast<float> (height)),
                juce::Justification::centred, false);
}

// -----------------------------------------------------------------------------

int MeterLED::glowAlpha (float level) noexcept
{
    if (! (level > 0.0f)) // also a level that is not a number
        return 0;
    if (level >= 1.0f)
        return 255;
    // Levels at or beyond the limits have returned by now, so the result fits a byte: 0.5 gives
    // 127.5, which rounds to 128.
    return static_cast<int> (std::nearbyint (level * 255.0f));
}

void MeterLED::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The inner disc is inset by half of rimWidth: 20 x 20 with rimWidth 4 gives a disc of 16 and
    // a visible ring 2 wide.
    const juce::Rectangle<float> inner (rimWidth / 2.0f, rimWidth / 2.0f, w - rimWidth, h - rimWidth);

    g.setColour (rimColour);
    g.fillEllipse (0.0f, 0.0f, w, h);
    g.setColour (offColour);
    g.fillEllipse (inner);
    // withAlpha replaces the alpha onColour came with, so the level alone decides how much of the
    // dark disc shows through.
    g.setColour (onColour.withAlpha (static_cast<juce::uint8> (glowAlpha (level))));
    g.fillEllipse (inner);
}
} // namespace vashel::gui
