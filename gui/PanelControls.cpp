/*
 * Gives the panel's sliders and switches their mouse handling: a value bubble, fine dragging,
 * wheel steps, the host's parameter menu and a resize grip. A slider binds to a parameter, a
 * bubble and a caption; its mouse events show or hide the bubble, which measures its text and
 * looks for a free place among the other controls. The bubble remembers one owner at a time, and a
 * control can hide it only while it is that owner. A click that opens the menu is remembered from
 * press to release, so that the base class sees none of it.
 */
#include "gui/PanelControls.h"

#include "gui/Artwork.h"
#include "gui/ValueText.h"

#include <algorithm>
#include <cmath>

namespace vashel::gui
{
namespace
{
// What one notch of a mouse wheel reports on most systems (JUCE gives 50/256
// on Linux); smooth scrolling adds up to one step per this much.
constexpr float kWheelNotch = 0.15f;
constexpr int kBubbleMargin = 2;

// The other visible controls under `parent`, and their captions, in the
// coordinates of `root`.
void collectOthers (const juce::Component& parent, const juce::Component& root, const juce::Component& control,
                    const juce::Component& bubble, std::vector<juce::Rectangle<int>>& others)
{
    for (auto* child : parent.getChildren())
    {
        // The control and its bubble are no obstacles to themselves, and a hidden child is skipped
        // with everything inside it.
        if (child == &control || child == &bubble || ! child->isVisible())
            continue;
        if (dynamic_cast<const juce::Slider*> (child) != nullptr ||
            dynamic_cast<const juce::Button*> (child) != nullptr)
        {
            others.push_back (root.getLocalArea (child, child->getLocalBounds()));
            // The caption is held in the coordinates of the slider's parent, hence the conversion
            // from parent and not from child.
            if (const auto* slider = dynamic_cast<const PanelSlider*> (child);
                slider != nullptr && ! slider->caption.isEmpty())
                others.push_back (root.getLocalArea (&parent, slider->caption));
        }
        else
        {
            // Anything else is treated as a container: it does not count itself, but the controls
            // inside it do.
            collectOthers (*child, root, control, bubble, others);
        }
    }
}

// True when the component and its parents up to (not including) `top` are
// visible: the bubble only serves controls the user can see.
bool visibleWithin (const juce::Component& component, const juce::Component* top)
{
    for (auto* c = &component; c != nullptr && c != top; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}
} // namespace

bool showHostMenu (juce::Component& control, const juce::AudioProcessorParameter* parameter,
                   juce::Point<int> positionInControl)
{
    if (parameter == nullptr)
        return false;
    // The host's menu is reached through the editor, so the control must already sit inside one.
    // Each step may come back empty, and then false is returned and no menu opens.
    auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return false;
    auto* context = editor->getHostContext();
    if (context == nullptr)
        return false;
    auto menu = context->getContextMenuForParameter (parameter);
    if (menu == nullptr)
        return false;
    // The host expects the position in the editor's coordinates, not the control's.
    menu->showNativeMenu (editor->getLocalPoint (&control, positionInControl));
    return true;
}

// -----------------------------------------------------------------------------

ValueBubble::ValueBubble()
{
    // The mouse must pass through: a bubble that caught it would take the hover away from the
    // control beneath.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

float ValueBubble::fontHeightFor (float scale) const noexcept
{
    // Also catches a scale that is not a number, and keeps zero out of the division below.
    if (! (scale > 0.0f))
        return nominalFontHeight;
    // Dividing by the scale undoes the shrinking on screen: if the smallest height were 10 and the
    // nominal one 14, a scale of 0.5 would give 20, which shows as 10.
    return std::max (nominalFontHeight, smallestScreenFontHeight / scale);
}

juce::Rectangle<int> ValueBubble::place (juce::Rectangle<int> target, juce::Rectangle<int> caption,
                                         juce::Rectangle<int> area, juce::Point<int> size, int gap,
                                         const std::vector<juce::Rectangle<int>>& others)
{
    const int w = size.x;
    const int h = size.y;
    // In order of preference. With an area of 400 x 300 at the origin, a 20 x 20 target at (370,
    // 100), a 60 x 20 bubble and a gap of 5, the right-hand place would span 395 to 455 and fails;
    // the left-hand one starts at 370 - 5 - 60 = 305 and fits.
    const juce::Rectangle<int> candidates[] = {
        { target.getRight() + gap, target.getCentreY() - h / 2, w, h }, // right
        { target.getX() - gap - w, target.getCentreY() - h / 2, w, h }, // left
        { target.getCentreX() - w / 2, target.getY() - gap - h, w, h }, // above
        { target.getCentreX() - w / 2, target.getBottom() + gap, w, h } // below
    };

    const auto coversOthers = [&others] (juce::Rectangle<int> r)
    { return std::any_of (others.begin(), others.end(), [r] (juce::Rectangle<int> o) { return r.intersects (o); }); };

    // The first round wants a place that covers no other control. The second drops that wish, but
    // still keeps the bubble inside the area and off the control's own caption.
    for (const bool keepOthersFree : { true, false })
        for (size_t i = 0; i < std::size (candidates); ++i)
        {
            auto r = candidates[i];
            // Slide along the side it sits on, to stay inside.
            if (i < 2)
                r.setY (juce::jlimit (area.getY(), std::max (area.getY(), area.getBottom() - h), r.getY()));
            else
                r.setX (juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - w), r.getX()));
            if (area.contains (r) && ! r.intersects (caption) && ! (keepOthersFree && coversOthers (r)))
                return r;
        }
    // Nothing fits, so the right-hand place is pushed inside the area, whatever it then covers.
    return candidates[0].constrainedWithin (area);
}

void ValueBubble::showFor (juce::Component& control, juce::Rectangle<int> caption, const juce::String& newText)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    owner = &control;
    text = newText;
    // The parent's scale is looked up on every call, so the next showing follows a resized editor.
    fontHeight = fontHeightFor (juce::Component::getApproximateScaleFactorForComponent (parent));

    // paint asks for a font of this same height; measuring with another would cut the text or
    // leave it loose.
    const auto font = artwork::labelFont (fontHeight);
    const auto textWidth = static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (font, text)));
    const int padding = juce::roundToInt (fontHeight * 0.5f);
    // At font height 16, a text 40 wide gets a padding of 8 and a bubble of 56 x 24.
    const juce::Point<int> size (textWidth + 2 * padding, static_cast<int> (std::ceil (fontHeight * 1.5f)));

    const auto target = parent->getLocalArea (&control, control.getLocalBounds());
    const auto* controlParent = control.getParentComponent();
    // The caption arrives in the coordinates of the control's parent and is converted to the
    // bubble's parent, where all placing is done.
    const auto captionArea =
        controlParent != nullptr && ! caption.isEmpty() ? parent->getLocalArea (controlParent, caption) : caption;
    const auto area = parent->getLocalBounds().reduced (kBubbleMargin);
    std::vector<juce::Rectangle<int>> others;
    collectOthers (*parent, *parent, control, *this, others);

    setBounds (place (target, captionArea, area, size, juce::roundToInt (fontHeight * 0.3f), others));
    setVisible (true);
    // False leaves the keyboard focus where it is.
    toFront (false);
    // A new value may need the same bounds as the old one, and then setBounds alone would not
    // redraw the text.
    repaint();
}

void ValueBubble::hideFor (const juce::Component& control)
{
    // When the mouse moves straight to another control, that one may own the bubble already; a
    // late call from the old one must not hide it.
    if (isShowingFor (control))
    {
        owner = nullptr;
        setVisible (false);
    }
}

bool ValueBubble::isShowingFor (const juce::Component& control) const noexcept
{
    return isVisible() && owner.getComponent() == &control;
}

void ValueBubble::paint (juce::Graphics& g)
{
    const float rim = std::max (1.5f, fontHeight * 0.1f);
    // The outline is stroked half on each side of the box's edge, so the box is pulled in by half
    // the rim to keep it from being clipped.
    const auto box = getLocalBounds().toFloat().reduced (rim / 2.0f);
    const float corner = fontHeight * 0.3f;

    g.setColour (fillColour);
    g.fillRoundedRectangle (box, corner);
    g.setColour (rimColour);
    g.drawRoundedRectangle (box, corner, rim);

    g.setColour (textColour);
    g.setFont (artwork::labelFont (fontHeight));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, false);
}

// -----------------------------------------------------------------------------

void PanelSlider::bind (juce::RangedAudioParameter* newParameter, ValueBubble* newBubble,
                        juce::Rectangle<int> newCaption)
{
    // Parameter and bubble may be null: the text then comes from the slider itself, and no bubble
    // is shown.
    parameter = newParameter;
    bubble = newBubble;
    caption = newCaption;
    // Ctrl must not swap JUCE's drag modes: it makes the drag fine.
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

juce::String PanelSlider::valueText()
{
    const double value = getValue();
    if (parameter == nullptr)
        return getTextFromValue (value);
    const auto plain = static_cast<float> (value);
    // The slider's value is taken as the parameter's plain value, so both need the same range;
    // getText wants it normalised to 0..1. The full name is needed because this method hides the
    // free function.
    return vashel::gui::valueText (parameter->paramID, plain, parameter->getText (parameter->convertTo0to1 (plain), 0));
}

bool PanelSlider::isFineDrag (const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
}

void PanelSlider::showBubble()
{
    if (bubble != nullptr && visibleWithin (*this, bubble->getParentComponent()))
        bubble->showFor (*this, caption, valueText());
}

void PanelSlider::hideBubble()
{
    if (bubble != nullptr)
        bubble->hideFor (*this);
}

void PanelSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    showBubble();
}

void PanelSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    // A drag may leave the slider with the button held; the bubble then stays until mouseUp
    // decides.
    if (! isMouseButtonDown())
        hideBubble();
}

void PanelSlider::mouseDown (const juce::MouseEvent& e)
{
    // Stored because the drag and release that follow must be dropped too: the base class never
    // saw this press.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
    {
        hideBubble();
        showHostMenu (*this, parameter, e.getPosition());
        return;
    }

    // Both positions start at the real press, where the base class starts its drag as well.
    lastMousePosition = playedMousePosition = e.position;
    juce::Slider::mouseDown (e);
    showBubble();
}

void PanelSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (menuClick)
        return;

    // The slider follows a mouse that moves a tenth as far while the fine
    // modifier is held; letting go of it mid-drag carries on from there.
    const auto moved = e.position - lastMousePosition;
    lastMousePosition = e.position;
    // Only the movement since the last event is scaled, so changing the modifier causes no jump.
    // After a press at y = 100, a plain drag to 80 plays 80, a fine one on to 60 plays 78, and a
    // plain one on to 50 plays 68.
    playedMousePosition += moved * static_cast<float> (isFineDrag (e.mods) ? kFineDragFactor : 1.0);
    juce::Slider::mouseDrag (e.withNewPosition (playedMousePosition));
}

void PanelSlider::mouseUp (const juce::MouseEvent& e)
{
    if (menuClick)
    {
        menuClick = false;
        return;
    }
    juce::Slider::mouseUp (e);
    if (isMouseOver())
        showBubble();
    else
        hideBubble();
}

void PanelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The equal-time test drops a wheel event delivered twice, which would otherwise count as two
    // steps.
    if (! isEnabled() || wheel.isInertial || e.mods.isAnyMouseButtonDown() || e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    // The stronger axis wins, and horizontal movement counts with its sign turned.
    float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        amount = -amount;

    int steps = 0;
    if (wheel.isSmooth)
    {
        wheelRemainder += amount;
        // The cast cuts towards zero, so both directions behave alike, and what is left over waits
        // for the next event: two movements of 0.1 give no step at first, then one step with 0.05
        // left.
        steps = static_cast<int> (wheelRemainder / kWheelNotch);
        wheelRemainder -= static_cast<float> (steps) * kWheelNotch;
    }
    else
    {
        // A notched wheel moves one step per event, however large the movement it reports.
        steps = amount > 0.0f ? 1 : (amount < 0.0f ? -1 : 0);
    }
    if (steps == 0)
        return;

    // Without an interval, one step is a hundredth of the range: 0.01 for a slider from 0 to 1.
    const double step = getInterval() > 0.0 ? getInterval() : (getMaximum() - getMinimum()) / 100.0;
    {
        // Brackets the change as a drag of its own, with a start and an end for the listeners; the
        // inner block ends it before the bubble is shown.
        const ScopedDragNotification gesture (*this);
        setValue (getValue() + step * steps, juce::sendNotificationSync);
    }
    // Needed besides valueChanged, which refreshes a bubble that is already open but never opens
    // one.
    showBubble();
}

void PanelSlider::valueChanged()
{
    // A change from elsewhere, such as automation, updates the bubble but must not make it pop up.
    if (bubble != nullptr && bubble->isShowingFor (*this))
        showBubble();
}

void PanelSlider::visibilityChanged()
{
    juce::Slider::visibilityChanged();
    if (! isVisible())
        hideBubble();
}

// -----------------------------------------------------------------------------

void PanelSwitch::mouseDown (const juce::MouseEvent& e)
{
    // As with the slider, press, drag and release are all kept from the base class, so opening the
    // menu does not flip the switch.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
    {
        showHostMenu (*this, parameter, e.getPosition());
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void PanelSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuClick)
        juce::ToggleButton::mouseDrag (e);
}

void PanelSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (menuClick)
    {
        menuClick = false;
        return;
    }
    juce::ToggleButton::mouseUp (e);
}

// -----------------------------------------------------------------------------

ResizeGrip::ResizeGrip (juce::Component& targetToSize, juce::ComponentBoundsConstrainer& sizeLimits,
                        const juce::Component& shownPart) :
    juce::ResizableCornerComponent (&targetToSize, &sizeLimits),
    target (targetToSize), limits (sizeLimits), shown (shownPart)
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

void ResizeGrip::mouseDown (const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseDown (e);
    // The drag starts from the size of the shown part, measured in the target's coordinates, and
    // not from the target's own. If the target is 1000 wide but the part fills 900, the first
    // pixel of movement already counts from 900.
    const auto area = target.getLocalArea (&shown, shown.getLocalBounds().toFloat());
    dragStart = target.getBounds().withSize (juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));
}

void ResizeGrip::mouseDrag (const juce::MouseEvent& e)
{
    // Each size is worked out from the start of the drag, so rounding and limits do not add up
    // between events. The flags say that the bottom and right edges move, which holds the top left
    // corner in place.
    limits.setBoundsForComponent (&target,
                                  dragStart.withSize (dragStart.getWidth() + e.getDistanceFromDragStartX(),
                                                      dragStart.getHeight() + e.getDistanceFromDragStartY()),
                                  false, false, true, true);
}

void ResizeGrip::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float stroke = std::max (1.0f, w / 9.0f);
    g.setColour (isMouseOverOrDragging() ? colour.brighter (0.4f) : colour);
    // Three diagonals, each longer than the last, cut across the bottom right corner. At 18 x 18
    // the stroke is 2, and the shortest runs from (13.6, 17) to (17, 13.6).
    for (const float f : { 0.3f, 0.62f, 0.94f })
        g.drawLine (w - f * w + stroke / 2.0f, h - stroke / 2.0f, w - stroke / 2.0f, h - f * h + stroke / 2.0f, stroke);
}
} // namespace vashel::gui
