/*
 * Checks the geometry and colours of the panel's controls without opening a window. Most tests
 * call the functions that work out angles, points, rectangles and alpha values, and compare the
 * results with numbers for a control of known size. The LED and tooltip tests paint into an image
 * and read single pixels back, and the slider test lays out a real slider so that its thumb can be
 * compared with the drawn tick.
 */
#include "gui/LookAndFeels.h"
#include "gui/PanelControls.h"

#include <gtest/gtest.h>

using namespace vashel::gui;

TEST (LookAndFeelTest, KnobTurnsThroughThreeQuartersEitherWay)
{
    DrawableKnobLookAndFeel knob;
    const float pi = juce::MathConstants<float>::pi;
    // The angle is linear in the position, (2x - 1) times 135 degrees, so the middle position lies
    // at zero.
    EXPECT_FLOAT_EQ (knob.angleFor (0.0f), -0.75f * pi);
    EXPECT_FLOAT_EQ (knob.angleFor (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (knob.angleFor (1.0f), 0.75f * pi);
}

TEST (LookAndFeelTest, ChevronPoints)
{
    const struct
    {
        bool pointsUp, pressed;
        std::array<juce::Point<float>, 3> expected;
    } cases[] = {
        { true, false, { { { 2.0f, 9.0f }, { 12.5f, 2.0f }, { 23.0f, 9.0f } } } },
        { true, true, { { { 3.4f, 7.6f }, { 12.5f, 3.4f }, { 21.6f, 7.6f } } } },
        { false, false, { { { 2.0f, 2.0f }, { 12.5f, 9.0f }, { 23.0f, 2.0f } } } },
    };

    for (const auto& c : cases)
    {
        VButtonLookAndFeel chevron;
        chevron.pointsUp = c.pointsUp;
        // At 25 x 11 the points lie 2 inside the edges. Pressing moves the outer points in by 1.4,
        // from 2 to 3.4 and from 23 to 21.6, and brings top and bottom closer by the same amount,
        // while the tip stays centred at 12.5.
        const auto points = chevron.chevronPoints (25.0f, 11.0f, c.pressed);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (points[i].x, c.expected[i].x, 1.0e-5f) << c.pointsUp << c.pressed << i;
            EXPECT_NEAR (points[i].y, c.expected[i].y, 1.0e-5f) << c.pointsUp << c.pressed << i;
        }
    }
}

TEST (LookAndFeelTest, SwitchDots)
{
    ToggleButtonLookAndFeel toggle;
    toggle.lineWidth = 2.5f;
    const struct
    {
        bool ticked, pressed;
        // The solid dot is as wide as the switch is high. The hollow one is inset by half the line
        // width, 1.25, so that its stroke ends at the same outer size: 11.5 + 2.5 = 14. Pressing
        // moves both dots 5.25 towards each other, so the solid one goes from 0 to 5.25 and the
        // hollow one from 23.25 to 18.
        juce::Rectangle<float> solid, hollow;
    } cases[] = {
        { false, false, { 0, 0, 14, 14 }, { 23.25f, 1.25f, 11.5f, 11.5f } },
        { false, true, { 5.25f, 0, 14, 14 }, { 18.0f, 1.25f, 11.5f, 11.5f } },
        { true, false, { 22, 0, 14, 14 }, { 1.25f, 1.25f, 11.5f, 11.5f } },
        { true, true, { 16.75f, 0, 14, 14 }, { 6.5f, 1.25f, 11.5f, 11.5f } },
    };

    for (const auto& c : cases)
    {
        const auto dots = toggle.dotsFor (36, 14, c.ticked, c.pressed);
        EXPECT_EQ (dots.solid, c.solid) << c.ticked << c.pressed;
        EXPECT_EQ (dots.hollow, c.hollow) << c.ticked << c.pressed;
    }
}

TEST (LookAndFeelTest, LevelSliderTrackThumbAndTick)
{
    SliderLookAndFeel look;
    look.lineWidth = 2;
    EXPECT_EQ (look.thumbRadiusFor (18), 7);

    const auto track = look.trackFor (18, 99);
    // The track's stroke is centred on this radius: (18 - 2) / 2 = 8, which puts the side lines at
    // x = 1 and x = 17 and keeps the stroke's outer edges inside the width.
    EXPECT_EQ (track.arcRadius, 8.0f);
    EXPECT_EQ (track.upperArcCentre, juce::Point<float> (9.0f, 9.0f));
    EXPECT_EQ (track.lowerArcCentre, juce::Point<float> (9.0f, 90.0f));
    EXPECT_NEAR (track.tick.getStartY(), 34.65f, 1.0e-4f);
    EXPECT_EQ (track.left.getStartX(), 1.0f);
    EXPECT_EQ (track.right.getStartX(), 17.0f);

    // A real 18 x 99 level slider at the unity default of 0.68.
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0, 0.01);
    slider.setBounds (0, 0, 18, 99);
    const auto position = static_cast<float> (slider.getPositionOfValue (0.68));
    const auto bottom = static_cast<float> (slider.getPositionOfValue (0.0));
    const auto centre = look.thumbCentre (0.0f, 18.0f, 18, 99, position, bottom);
    // The tick marks unity, so the thumb at 0.68 has to meet it; a third of a pixel is allowed for
    // the two being worked out separately.
    EXPECT_NEAR (centre.y, track.tick.getStartY(), 1.0f / 3.0f);
    EXPECT_EQ (centre.x, 9.0f);
    // A component does not own its look and feel, so it is detached before `look` goes away.
    slider.setLookAndFeel (nullptr);
}

TEST (LookAndFeelTest, LedGlowAlpha)
{
    // Levels are clamped to 0 to 1 and scaled to 255 with rounding: 0.5 gives 127.5 and so 128.
    // Not-a-number has to come out as 0, and it needs its own care because every ordered
    // comparison with it is false.
    const std::pair<float, int> cases[] = { { 0.0f, 0 },   { -0.2f, 0 },  { 0.5f, 128 },        { 0.25f, 64 },
                                            { 1.0f, 255 }, { 1.7f, 255 }, { std::nanf (""), 0 } };
    for (const auto& [level, alpha] : cases)
        EXPECT_EQ (MeterLED::glowAlpha (level), alpha) << level;
}

TEST (LookAndFeelTest, LedInnerDiscAndGlowPaint)
{
    MeterLED led;
    led.rimColour = juce::Colour (0xffffb82a);
    led.offColour = juce::Colour (0xff323232);
    led.onColour = juce::Colour (0xffff4a51);
    led.rimWidth = 5.0f;
    led.setBounds (0, 0, 15, 15);

    const auto off = led.createComponentSnapshot (led.getLocalBounds());
    EXPECT_EQ (off.getPixelAt (7, 7), juce::Colour (0xff323232));
    // Red tells the rim (0xff) from the unlit disc (0x32).
    EXPECT_EQ (off.getPixelAt (7, 1).getRed(), 0xff); // rim

    led.level = 1.0f;
    const auto on = led.createComponentSnapshot (led.getLocalBounds());
    // At full level the glow is opaque, so nothing of the off colour may show through.
    EXPECT_EQ (on.getPixelAt (7, 7), juce::Colour (0xffff4a51));
}

// The bubble tries the right side first, centred on the control's height: x = 100 + 90 + 5 = 195
// and y = 145 - 15 = 130. For the control at 930 that would end at 1105, past the area's right
// edge at 1022, so it goes left to 930 - 5 - 80 = 845. In the last case centring gives y = -5,
// which is moved to the area's top at 2.
TEST (LookAndFeelTest, ValueBubbleGoesBesideTheControlAndOffItsCaption)
{
    const juce::Rectangle<int> area (2, 2, 1020, 428);
    const juce::Point<int> size (80, 30);

    // A small knob with its caption below: to the right.
    EXPECT_EQ (ValueBubble::place ({ 100, 100, 90, 90 }, { 110, 193, 70, 14 }, area, size, 5),
               juce::Rectangle<int> (195, 130, 80, 30));
    // Near the right edge: to the left.
    EXPECT_EQ (ValueBubble::place ({ 930, 100, 90, 90 }, { 940, 193, 70, 14 }, area, size, 5),
               juce::Rectangle<int> (845, 130, 80, 30));
    // Caption to the right (the hidden panel's shift knob): to the left.
    EXPECT_EQ (ValueBubble::place ({ 300, 292, 36, 36 }, { 336, 316, 41, 13 }, area, size, 5),
               juce::Rectangle<int> (215, 295, 80, 30));
    // No room at either side: above, slid inside.
    EXPECT_EQ (ValueBubble::place ({ 0, 100, 100, 90 }, {}, { 0, 0, 150, 400 }, size, 5),
               juce::Rectangle<int> (10, 65, 80, 30));
    // Near the top, a side bubble slides down to stay inside.
    EXPECT_EQ (ValueBubble::place ({ 100, 0, 20, 20 }, {}, area, size, 5), juce::Rectangle<int> (125, 2, 80, 30));
}

TEST (LookAndFeelTest, ValueBubbleTextKeepsItsScreenHeight)
{
    // The expected heights fit the larger of 18 and 20 / scale, so text stays at least 20 pixels
    // high on screen. Scale 0 must not reach the division and gives 18.
    ValueBubble bubble;
    EXPECT_FLOAT_EQ (bubble.fontHeightFor (2.0f), 18.0f); // 36 pixels
    EXPECT_FLOAT_EQ (bubble.fontHeightFor (1.0f), 20.0f); // 20 pixels
    EXPECT_FLOAT_EQ (bubble.fontHeightFor (0.5f), 40.0f); // 20 pixels
    EXPECT_FLOAT_EQ (bubble.fontHeightFor (0.0f), 18.0f); // no scale known
}

TEST (LookAndFeelTest, TooltipInThePanelsStyle)
{
    TooltipLookAndFeel look;
    const juce::Rectangle<int> parent (0, 0, 1024, 432);
    const auto bounds = look.getTooltipBounds ("About", { 1000, 20 }, parent);
    EXPECT_TRUE (parent.contains (bounds));
    EXPECT_LT (bounds.getRight(), 1000); // opens to the left of a pointer on the right
    EXPECT_GT (bounds.getWidth(), static_cast<int> (look.font.getHeight()));

    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g (image);
    look.drawTooltip (g, "About", bounds.getWidth(), bounds.getHeight());
    EXPECT_EQ (image.getPixelAt (bounds.getWidth() / 2, 1).getGreen(), 0xb8);            // orange rim
    // This pixel lies inside the rim but left of the text, so the plain box colour shows.
    EXPECT_EQ (image.getPixelAt (3, bounds.getHeight() / 2), juce::Colour (0xff395828)); // green box
}

TEST (LookAndFeelTest, ValueBubbleAvoidsOtherControlsWhereItCan)
{
    const juce::Rectangle<int> area (2, 2, 1020, 428);
    const juce::Point<int> size (100, 30);
    // FREQUENCY: RESONANCE to the right, the TONE knobs' captions to the left,
    // its own caption above: below.
    const std::vector<juce::Rectangle<int>> others{ { 847, 70, 144, 144 }, { 527, 144, 52, 14 }, { 508, 53, 90, 90 } };
    // To the right the bubble would span x 818 to 918 and hit the control at 847; to the left, 562
    // to 662 hits both other rectangles. Below, it is centred at 740 - 50 = 690, with y = 70 + 144
    // + 6 = 220.
    EXPECT_EQ (ValueBubble::place ({ 668, 70, 144, 144 }, { 677, 46, 126, 21 }, area, size, 6, others),
               juce::Rectangle<int> (690, 220, 100, 30));
    // Nowhere free of others: beside it after all.
    const std::vector<juce::Rectangle<int>> everywhere{ { 0, 0, 1024, 432 } };
    EXPECT_EQ (ValueBubble::place ({ 100, 100, 90, 90 }, { 110, 193, 70, 14 }, area, size, 5, everywhere),
               juce::Rectangle<int> (195, 130, 100, 30));
}
