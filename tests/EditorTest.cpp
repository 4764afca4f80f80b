/*
 * Opens the plug-in's real editor on a live processor and checks its sizes, its stored scale, what
 * it paints and how its controls behave. The fixture points the editor at a temporary settings
 * folder and a made-up screen through static overrides, which have to be in place before an editor
 * opens. Tests then call mouse, key and click handlers directly or change parameters, and read the
 * outcome from the parameter, the component or a snapshot, so no window is needed. Where the
 * stored scale matters, the editor is destroyed first and the settings file is then read afresh
 * from disk.
 */
#include "MessagePump.h"
#include "dsp/LookupTable.h"
#include "gui/ValueText.h"
#include "gui/WrappedTalvorineAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{
// The look and feel a component draws with, as the class its panel gave it.
template <typename Look> const Look& lookOf (const juce::Component& component)
{
    // The cast to a reference throws std::bad_cast when the component draws with some other class,
    // so a wrong look ends the test here instead of being read as if it fitted.
    return dynamic_cast<const Look&> (component.getLookAndFeel());
}

// A component's children of one type, in the order they were added: how the
// tests find the parts of a panel.
template <typename Child> std::vector<Child*> childrenOf (juce::Component& parent)
{
    std::vector<Child*> found;
    // Only direct children are looked at: a control inside the hidden panel is not found by
    // searching the main panel.
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Child*> (child))
            found.push_back (typed);
    return found;
}

// The one child of a type; the test fails where there is none or more.
template <typename Child> Child& onlyChildOf (juce::Component& parent)
{
    const auto found = childrenOf<Child> (parent);
    // EXPECT records the failure but lets the helper go on, as ASSERT cannot be used in a function
    // that returns a value. With no match, at (0) then throws and ends the test; with several, the
    // first is returned in a test that has already failed.
    EXPECT_EQ (found.size(), 1u) << typeid (Child).name();
    return *found.at (0);
}

// The button a user finds by its tooltip.
juce::Button& buttonWithTooltip (juce::Component& parent, const juce::String& tooltip)
{
    std::vector<juce::Button*> found;
    // Matches the whole tooltip text exactly, so renaming a tooltip makes the tests that use it
    // fail here, with the wanted text in the message.
    for (auto* button : childrenOf<juce::Button> (parent))
        if (button->getTooltip() == tooltip)
            found.push_back (button);
    EXPECT_EQ (found.size(), 1u) << tooltip;
    return *found.at (0);
}

// Keeps the settings file in a folder of its own, never the user's, and opens
// editors on a screen large enough for every scale, whatever the test's
// display.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder is created in a step of its own.
        // The processor member already exists when SetUp runs; the overrides therefore reach just
        // what reads them later, such as the editors the tests open.
        folder = juce::File::createTempFile ("talvorine-settings");
        folder.createDirectory();
        WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = folder;
        // Room for the largest editor, 2048 x 864, with plenty left for a host's frame, so that
        // the screen limit does not interfere with tests about other things.
        WrappedTalvorineAudioProcessorEditor::screenAreaOverride() = { 0, 0, 3840, 2160 };
    }

    void TearDown() override
    {
        // The overrides outlive the fixture, so without this reset the next test in the process
        // would inherit a deleted folder or an odd screen. Editors are locals of the test bodies
        // and are gone before the folder is deleted.
        WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = juce::File();
        WrappedTalvorineAudioProcessorEditor::screenAreaOverride() = {};
        folder.deleteRecursively();
    }

    // Takes the path from the editor's own options, so the tests and the editor cannot disagree
    // about the file's name or place.
    juce::File settingsFile() const { return WrappedTalvorineAudioProcessorEditor::settingsOptions().getDefaultFile(); }

    // Stores text rather than a number so that a test can plant values such as "nan" or "abc". An
    // ASSERT that fails here leaves only this helper; the calling test goes on with the failure
    // recorded.
    void storeScaleText (const juce::String& text) const
    {
        juce::PropertiesFile file (WrappedTalvorineAudioProcessorEditor::settingsOptions());
        file.setValue ("scaleFactor", text);
        ASSERT_TRUE (file.save());
    }

    double storedScale() const
    {
        // A new PropertiesFile loads from disk on each call, so this sees what the editor really
        // saved. The default of -1.0 marks a missing entry, as the scales the editor saves are
        // positive.
        juce::PropertiesFile file (WrappedTalvorineAudioProcessorEditor::settingsOptions());
        return file.getDoubleValue ("scaleFactor", -1.0);
    }

    // Drags the editor's grip by (dx, dy) pixels in a few steps, as a hand does.
    static void dragGripBy (WrappedTalvorineAudioProcessorEditor& editor, int dx, int dy)
    {
        juce::Component& grip = onlyChildOf<vashel::gui::ResizeGrip> (editor); // its mouse handlers are public here
        const juce::Point<float> start (5.0f, 5.0f);
        // Builds an event whose position is the press point plus the whole movement so far, with
        // the press point passed as the mouse-down position. A handler that asks for the offset
        // from the drag's start gets the total movement, not the part since the previous step.
        const auto at = [&grip, start] (juce::Point<int> moved)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), start + moved.toFloat(),
                                     juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &grip, &grip, now, start, now, 1, true);
        };
        // Multiplying before dividing makes the last step land exactly on (dx, dy) in whole
        // numbers: dx = -256 gives -64, -128, -192, -256.
        constexpr int steps = 4;
        grip.mouseDown (at ({}));
        for (int step = 1; step <= steps; ++step)
            grip.mouseDrag (at ({ dx * step / steps, dy * step / steps }));
        grip.mouseUp (at ({ dx, dy }));
    }

    // Drags the grip of an editor in the panel's shape towards width x height.
    static void dragTo (WrappedTalvorineAudioProcessorEditor& editor, int width, int height)
    {
        // Turns the wanted size into a movement from the current size: from 1024 x 432 towards 768
        // x 300 is (-256, -132). The editor may end at another size, as it keeps its shape and its
        // limits. An editor in a shape forced by a host needs dragGripBy instead.
        dragGripBy (editor, width - editor.getWidth(), height - editor.getHeight());
    }

    // The caller owns the editor, and destroying it is how the tests close it. The result is null
    // if the processor creates an editor of another class.
    std::unique_ptr<WrappedTalvorineAudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<WrappedTalvorineAudioProcessorEditor> (
            dynamic_cast<WrappedTalvorineAudioProcessorEditor*> (processor.createEditor()));
    }

    juce::File folder;
    // Outlives the editors a test opens, so parameter values set through one editor are still
    // there when the next one opens.
    TalvorineAudioProcessor processor;
};
} // namespace

// With no settings file yet, the editor has to open at scale 1 and leave a file behind that says
// so.
TEST_F (EditorTest, FirstOpeningIsFullSizeAndStoresTheScale)
{
    {
        // The inner block closes the editor before the file is checked below.
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1024);
        EXPECT_EQ (editor->getHeight(), 432);
        EXPECT_TRUE (editor->getMainPanel().getTransform().isIdentity());
        EXPECT_EQ (editor->getMainPanel().getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));
        EXPECT_TRUE (editor->isResizable());
        // Hosts that ask before they resize hear of the grip's sizes.
        const auto* hints = editor->getConstrainer();
        EXPECT_EQ (hints->getFixedAspectRatio(), 1024.0 / 432.0);
        // A rectangle stands in for a pair of numbers here, so one comparison covers both width
        // and height: half of 1024 x 432, and double it in the next check.
        EXPECT_EQ (juce::Rectangle<int> (hints->getMinimumWidth(), hints->getMinimumHeight()),
                   juce::Rectangle<int> (512, 216));
        EXPECT_EQ (juce::Rectangle<int> (hints->getMaximumWidth(), hints->getMaximumHeight()),
                   juce::Rectangle<int> (2048, 864));
    }
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (storedScale(), 1.0);
}

// Follows one editor through drags inside and beyond its limits, then checks that the last scale
// survives closing and reopening.
TEST_F (EditorTest, DraggingKeepsTheAspectRatioAndIsRemembered)
{
    {
        auto editor = openEditor();
        // The height asked for gives way to the panel's shape: 768 / 1024 is a scale of 0.75, and
        // 432 x 0.75 is 324, not 300.
        dragTo (*editor, 768, 300);
        EXPECT_EQ (editor->getWidth(), 768);
        EXPECT_EQ (editor->getHeight(), 324);
        EXPECT_EQ (editor->getMainPanel().getTransform().mat00, 0.75f);
        EXPECT_EQ (editor->getMainPanel().getTransform().mat11, 0.75f);

        // Both of the next drags end outside the range and stop at its ends, half size and double
        // size, still in the panel's shape.
        dragTo (*editor, 300, 100);
        EXPECT_EQ (editor->getWidth(), 512);
        EXPECT_EQ (editor->getHeight(), 216);
        dragTo (*editor, 3000, 900);
        EXPECT_EQ (editor->getWidth(), 2048);
        EXPECT_EQ (editor->getHeight(), 864);

        // From a shape a host forced, the grip drags the panel's corner: the
        // editor takes the panel's shape (1420 x 599 here) and follows.
        editor->setSize (1420, 766);
        // Counted from the panel's 1420 x 599, not from the editor's 766 pixels of height: the
        // width becomes 1450, and 1450 x 432 / 1024 = 611.7 rounds up to 612.
        dragGripBy (*editor, 30, -10);
        EXPECT_EQ (editor->getWidth(), 1450);
        EXPECT_EQ (editor->getHeight(), 612);
        // The editor is back in the panel's shape, so dragTo works again. This last size is the
        // one that has to be stored.
        dragTo (*editor, 768, 324);
    }
    // An exact comparison holds because 768 / 1024 = 0.75 has an exact binary form.
    EXPECT_EQ (storedScale(), 0.75);
    auto reopened = openEditor();
    EXPECT_EQ (reopened->getWidth(), 768);
    EXPECT_EQ (reopened->getHeight(), 324);
}

// Finite positive scales outside the range are brought to its nearer end, so 0.3 opens at 512 and
// 7 at 2048. Zero, negative, infinite and unreadable values open at full size instead; "inf" gives
// 1024, not the maximum.
TEST_F (EditorTest, StoredScalesOpenAtTheirSizeAndBadOnesAtAUsableOne)
{
    const struct
    {
        const char* stored;
        int width, height;
    } cases[] = {
        { "0.6", 615, 260 },  { "0.75", 768, 324 },  { "0.3", 512, 216 },  { "7", 2048, 864 },    { "0", 1024, 432 },
        { "-1", 1024, 432 },  { "nan", 1024, 432 },  { "abc", 1024, 432 }, { "", 1024, 432 },     { "inf", 1024, 432 },
        { "0.5", 512, 216 },  { "1", 1024, 432 },    { "1.0", 1024, 432 }, { "2", 2048, 864 },    { "2.0", 2048, 864 },
        { "1.5", 1536, 648 }, { "2.01", 2048, 864 }, { "0.49", 512, 216 }, { "-inf", 1024, 432 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // Overwrites what the editor of the previous case saved. That editor was destroyed at the
        // end of its turn of the loop, so it cannot write over this value afterwards.
        storeScaleText (c.stored);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // A zero or negative scale would leave the panel invisible or mirrored even in an editor
        // of the right size.
        EXPECT_GT (editor->getMainPanel().getTransform().mat00, 0.0f);
    }

    // Sizes round up, so that the panel fits whole; the scale shown there is
    // remembered and opens at the same size again.
    storeScaleText ("0.6");
    openEditor().reset();
    // 0.6 x 1024 = 614.4 opens 615 pixels wide, and 615 / 1024 = 0.6005859375 is the scale then
    // shown. Opening from that value gives exactly 615 again, so the size does not creep up with
    // each reopening.
    EXPECT_EQ (storedScale(), 0.6005859375);
    auto again = openEditor();
    EXPECT_EQ (again->getWidth(), 615);
    EXPECT_EQ (again->getHeight(), 260);
}

// For each forced size the panel has to be scaled evenly, to the largest scale that fits, and
// centred, with the grip and the tooltip font following. The same sizes go through both ways a
// host can set them.
TEST_F (EditorTest, AnySizeAHostForcesShowsTheWholePanelCentredAndRemembersItsScale)
{
    using Editor = WrappedTalvorineAudioProcessorEditor;
    // Sizes set past the constrainer, as hosts' window borders do: wider,
    // taller, at the aspect ratio, beyond double size and below half size.
    const juce::Point<int> sizes[] = { { 1500, 466 }, { 1420, 766 }, { 1100, 666 },  { 512, 600 }, { 700, 295 },
                                       { 1024, 432 }, { 2048, 864 }, { 3000, 2000 }, { 300, 100 }, { 20, 9 } };

    // VST3's wrapper sets the host's size; LV2's passes it through the
    // editor's constrainer.
    for (const bool throughConstrainer : { false, true })
        for (const auto size : sizes)
        {
            SCOPED_TRACE (testing::Message()
                          << size.x << " x " << size.y << (throughConstrainer ? " constrained" : ""));
            auto editor = openEditor();
            if (throughConstrainer)
                editor->setBoundsConstrained ({ size.x, size.y });
            else
                editor->setSize (size.x, size.y);
            // The editor must take the forced size unchanged even through its constrainer,
            // although many of these sizes break the aspect ratio or the limits. The checks below
            // would mean little at another size, hence ASSERT.
            ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (size.x, size.y));
            const auto transform = editor->getMainPanel().getTransform();
            const float scale = transform.mat00;
            // Equal scales on both axes and no shear: the panel is never stretched to fill a
            // window of another shape.
            EXPECT_EQ (transform.mat11, scale);
            EXPECT_EQ (transform.mat01, 0.0f);
            EXPECT_EQ (transform.mat10, 0.0f);
            // The tighter side decides: 1500 x 466 gives 1.465 across and 1.079 down, so 1.079.
            // The maximum scale caps it for 3000 x 2000, but there is no lower limit here, so 20 x
            // 9 shows the panel at about 0.02.
            const float fits = std::min ({ static_cast<float> (size.x) / 1024.0f, static_cast<float> (size.y) / 432.0f,
                                           static_cast<float> (Editor::kMaximumScale) });
            // Checked from one side first: a scale even slightly above the fit would push the
            // panel over the editor's edge. The second check then allows only a tiny relative
            // shortfall for float rounding.
            EXPECT_LE (scale, fits);
            EXPECT_NEAR (scale, fits, fits * 1.0e-6f);

            EXPECT_TRUE (editor->getLocalBounds().contains (editor->getMainPanel().getBoundsInParent()));
            const auto shown = juce::Rectangle<float> (1024.0f, 432.0f).transformedBy (transform);
            // The margins on opposite sides may differ by up to one pixel, which leaves room for a
            // remainder that does not divide evenly.
            EXPECT_LE (std::abs (shown.getX() - (static_cast<float> (size.x) - shown.getRight())), 1.0f);
            EXPECT_LE (std::abs (shown.getY() - (static_cast<float> (size.y) - shown.getBottom())), 1.0f);
            // The grip belongs to the editor, not to the scaled panel, so its bounds have to be
            // worked out from the panel's transform to stay on the same spot of the design.
            EXPECT_EQ (onlyChildOf<vashel::gui::ResizeGrip> (*editor).getBounds(),
                       juce::Rectangle<float> (998.0f, 390.0f, 16.0f, 16.0f).transformedBy (transform).toNearestInt());
            // The tooltip font follows the scale but stops shrinking at 13: scale 2 gives 30,
            // while scale 0.5 would give 7.5 and is held at 13.
            EXPECT_FLOAT_EQ (
                lookOf<vashel::gui::TooltipLookAndFeel> (onlyChildOf<juce::TooltipWindow> (*editor)).font.getHeight(),
                std::max (13.0f, 15.0f * scale));

            // Closing comes before reading the file. The stored double is then narrowed to float,
            // since the transform it is compared with holds floats.
            editor.reset();
            EXPECT_EQ (static_cast<float> (storedScale()), scale);
            // Reopens at the scale shown, within the sizes the grip reaches.
            EXPECT_EQ (openEditor()->getMainPanel().getTransform().mat00,
                       std::clamp (scale, static_cast<float> (Editor::kMinimumScale),
                                   static_cast<float> (Editor::kMaximumScale)));
        }

    // An empty editor, which some hosts pass through, keeps the scale shown before.
    auto editor = openEditor();
    // The width limits the panel here, as 1420 / 1024 = 1.387 is less than 766 / 432 = 1.773, so
    // 1420 / 1024 is the scale to be remembered.
    editor->setSize (1420, 766);
    // An empty size would work out to a scale of zero, and storing that would lose the user's
    // size.
    editor->setSize (0, 0);
    editor.reset();
    EXPECT_EQ (storedScale(), 1420.0 / 1024.0);
}

// At 1500 x 466 the panel is about 1105 pixels wide, which leaves some 198 on either side; at 1100
// x 666 it is about 464 high, with some 101 above and below. The points of each case lie well
// inside those strips.
TEST_F (EditorTest, TheMarginAroundThePanelIsPainted)
{
    // Each size with a point in the margin on either side of the panel.
    const struct
    {
        int width, height;
        juce::Point<int> margins[2];
    } cases[] = {
        { 1500, 466, { { 20, 233 }, { 1480, 233 } } },
        { 1100, 666, { { 550, 10 }, { 550, 656 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto editor = openEditor();
        // An opaque component promises JUCE to cover all of its area, as nothing behind it is
        // drawn, so the editor itself has to fill the margin.
        EXPECT_TRUE (editor->isOpaque());
        editor->setSize (c.width, c.height);
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        for (const auto point : c.margins)
            EXPECT_EQ (shot.getPixelAt (point.x, point.y).getARGB(), vashel::gui::palette::boxGreen.getARGB())
                << point.toString();
        // The LFO frame's orange left edge, where the panel was moved to.
        const auto edge = juce::Point<float> (1.0f, 216.0f).transformedBy (editor->getMainPanel().getTransform());
        // Lower bounds instead of an exact colour, because the thin edge can blend with its
        // neighbours at a fractional scale.
        const auto frame = shot.getPixelAt (juce::roundToInt (edge.x), juce::roundToInt (edge.y));
        EXPECT_GT (frame.getRed(), 0xc0);
        EXPECT_GT (frame.getGreen(), 0x90);
    }
}

// The expected sizes leave 32 pixels of the screen's width and 128 of its height free. For 1920 x
// 1050 that is 1888 wide and 432 x 1888 / 1024 = 796.5, so 797 high; for 1280 x 600 it is 472 high
// and 1118.5 or so, rounded up to 1119, wide.
TEST_F (EditorTest, OpensNoLargerThanTheScreenLeavesRoomForTheHostsWindow)
{
    using Editor = WrappedTalvorineAudioProcessorEditor;
    const struct
    {
        const char* stored;
        juce::Rectangle<int> screen;
        int width, height;
    } cases[] = {
        { "2", { 0, 0, 1920, 1050 }, 1888, 797 },   // limited by the width
        { "2", { 1920, 0, 1366, 740 }, 1334, 563 }, // a second display
        { "1.5", { 0, 30, 1280, 600 }, 1119, 472 }, // limited by the height
        { "1", { 0, 0, 1366, 740 }, 1024, 432 },    // fits as it is
        { "0.75", { 0, 0, 800, 600 }, 768, 324 },   // fits exactly
        { "1", { 0, 0, 400, 300 }, 512, 216 },      // smaller than the smallest editor
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screen.toString());
        // Set before opening, since the opening size is what the screen limits.
        Editor::screenAreaOverride() = c.screen;
        storeScaleText (c.stored);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // The smallest editor is exempt: on a 400 x 300 screen it opens at 512 x 216 although that
        // does not fit.
        if (c.width > 512)
        {
            EXPECT_LE (editor->getWidth() + Editor::kHostFrameWidth, c.screen.getWidth());
            EXPECT_LE (editor->getHeight() + Editor::kHostFrameHeight, c.screen.getHeight());
        }
        // Read while the editor is still open. What is stored afterwards is the reduced scale on
        // show, not the larger one planted in the file.
        const float shown = editor->getMainPanel().getTransform().mat00;
        editor.reset();
        EXPECT_EQ (static_cast<float> (storedScale()), shown);
    }

    // Without a display the stored scale stands.
    EXPECT_EQ (Editor::scaleWithin (2.0, {}), 2.0);

    // The display the test runs on, found through the desktop.
    Editor::screenAreaOverride() = {};
    storeScaleText ("2");
    // The display under the mouse pointer is taken to be the one the editor chose, so both have to
    // look it up by the same point. userArea leaves out task bars and docks.
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint (juce::Desktop::getMousePosition());
    ASSERT_NE (display, nullptr);
    auto editor = openEditor();
    EXPECT_LE (editor->getWidth() + Editor::kHostFrameWidth, display->userArea.getWidth());
    EXPECT_LE (editor->getHeight() + Editor::kHostFrameHeight, display->userArea.getHeight());
}

TEST_F (EditorTest, SettingsThatAreNotTextAreDiscarded)
{
    // No editor has opened yet in this test, so nothing may have created the folder that the file
    // goes into.
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    // The last byte, 0xc9, starts a two-byte UTF-8 character that never comes, so the file is not
    // valid text. Its readable part asks for 0.5; opening at 1024 and not 512 shows that none of
    // it was used.
    const char notText[] = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scaleFactor\" val=\"0.5\"/>\xc9";
    // One less than sizeof leaves out the terminating zero that the compiler adds to the literal.
    ASSERT_TRUE (settingsFile().replaceWithData (notText, sizeof (notText) - 1));

    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 1024);
        EXPECT_EQ (editor->getHeight(), 432);
    }
    EXPECT_EQ (storedScale(), 1.0); // a fresh file took its place
}

// Checks the link in both directions for knobs, sliders and switches: a change in the editor
// reaches the parameter, and a change of the parameter reaches the control.
TEST_F (EditorTest, KnobsAndParametersFollowEachOther)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();

    // A synchronous notification calls the listeners before setValue returns, so the parameter can
    // be read on the next line without running the message loop.
    panel.getKnob (TalvorineComponent::frequencyKnob).setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainFrequency), 0.3f);

    setPlain (processor, ParameterIds::ptnShape, 4.0f);
    EXPECT_EQ (panel.getKnob (TalvorineComponent::shapeKnob).getValue(), 4.0);
    // Choice parameters count from zero, so the value 4 is the fifth shape.
    EXPECT_EQ (panel.getKnob (TalvorineComponent::shapeKnob).getTextFromValue (4.0), "SQUARE");

    auto& hidden = panel.getHiddenPanel();
    hidden.getSlider (TalvorineHiddenPanel::inputLevelSlider).setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::inputLevel), 0.5f);
    hidden.getSwitch (TalvorineHiddenPanel::harmonicSwitch).setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (processor, ParameterIds::harmonic), 0.0f);
    setPlain (processor, ParameterIds::ptn1Flip, 1.0f);
    EXPECT_TRUE (hidden.getSwitch (TalvorineHiddenPanel::flip1Switch).getToggleState());
}

// The two speed knobs take turns on the panel. The swap has to follow the parameter whoever
// changes it: the host, the editor's own switch or another thread.
TEST_F (EditorTest, SyncSwitchSwapsTheSpeedKnobsAlsoFromTheHost)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    EXPECT_TRUE (panel.getKnob (TalvorineComponent::speedKnob).isVisible());
    EXPECT_FALSE (panel.getKnob (TalvorineComponent::syncSpeedKnob).isVisible());
    EXPECT_EQ (panel.getKnob (TalvorineComponent::speedKnob).getBounds(), juce::Rectangle<int> (35, 53, 90, 90));

    setPlain (processor, ParameterIds::ptnSync, 1.0f); // as host automation would
    EXPECT_FALSE (panel.getKnob (TalvorineComponent::speedKnob).isVisible());
    EXPECT_TRUE (panel.getKnob (TalvorineComponent::syncSpeedKnob).isVisible());

    panel.getHiddenPanel()
        .getSwitch (TalvorineHiddenPanel::syncSwitch)
        .setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (panel.getKnob (TalvorineComponent::speedKnob).isVisible());
    EXPECT_EQ (plainValue (processor, ParameterIds::ptnSync), 0.0f);

    // Automation from another thread swaps them on the message thread only.
    std::thread ([this] { setPlain (processor, ParameterIds::ptnSync, 1.0f); }).join();
    // The parameter has changed, as the thread was joined, but the test holds the message thread,
    // so the update is still waiting and the old knob must still show. Touching components
    // directly from the other thread would fail here.
    EXPECT_TRUE (panel.getKnob (TalvorineComponent::speedKnob).isVisible());
    dispatchPendingMessages();
    EXPECT_FALSE (panel.getKnob (TalvorineComponent::speedKnob).isVisible());
    EXPECT_TRUE (panel.getKnob (TalvorineComponent::syncSpeedKnob).isVisible());

    // An editor opened while synced shows the synced knob from the start.
    editor.reset();
    auto reopened = openEditor();
    EXPECT_FALSE (reopened->getMainPanel().getKnob (TalvorineComponent::speedKnob).isVisible());
    EXPECT_TRUE (reopened->getMainPanel().getKnob (TalvorineComponent::syncSpeedKnob).isVisible());
}

TEST_F (EditorTest, LedsShowClampedReadings)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    const float readings[] = { 1.7f, -0.2f, 0.5f, 0.25f };
    // The glow expected for each reading once it is limited to 0..1: 1.7 counts as 1 and gives
    // 255, -0.2 counts as 0, 0.5 x 255 = 127.5 rounds to 128 and 0.25 x 255 = 63.75 to 64.
    const int alphas[] = { 255, 0, 128, 64 };
    for (int i = 0; i < 4; ++i)
        panel.showMeterReading (i, readings[i]);
    // The LEDs in meter order.
    const auto leds = childrenOf<vashel::gui::MeterLED> (panel);
    // ASSERT, because the loops below index four LEDs.
    ASSERT_EQ (leds.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& led = *leds[i];
        EXPECT_GE (led.level, 0.0f);
        EXPECT_LE (led.level, 1.0f);
        EXPECT_EQ (vashel::gui::MeterLED::glowAlpha (led.level), alphas[i]) << i;
    }

    // The timer shows the processor's own readings: a loud input reads
    // beyond full scale.
    processor.prepareToPlay (44100.0, 512);
    renderInBlocks (processor, sineBuffer (2, 4410, 44100.0, 0.5f), 512);
    // Makes sure the limit is put to the test by a real reading; with a quieter one the comparison
    // below would pass without any clamping.
    ASSERT_GT (processor.meterReading (3), 1.0f);
    // Called directly instead of waiting for the timer. No audio is rendered between this and the
    // comparison, so both look at the same readings.
    panel.updateMeters();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (leds[i]->level, juce::jlimit (0.0f, 1.0f, processor.meterReading (static_cast<int> (i)))) << i;
}

// Opens and closes the hidden panel and the info panel, and checks that closing one leaves the
// other as it was.
TEST_F (EditorTest, PanelsOpenAndClose)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    EXPECT_FALSE (panel.getHiddenPanel().isVisible());
    EXPECT_FALSE (panel.getInfoPanel().isVisible());
    EXPECT_EQ (panel.getHiddenPanel().getBounds(), juce::Rectangle<int> (630, 226, 394, 206));
    auto& hiddenPanelClose = onlyChildOf<juce::TextButton> (panel.getHiddenPanel());
    EXPECT_EQ (hiddenPanelClose.getX(), 186);

    // Calls the button's handler itself, which takes effect at once; a simulated click would need
    // the message loop.
    buttonWithTooltip (panel, "More controls").onClick();
    EXPECT_TRUE (panel.getHiddenPanel().isVisible());
    // The main knobs end above the hidden panel.
    EXPECT_LE (panel.getKnob (TalvorineComponent::frequencyKnob).getBottom(), panel.getHiddenPanel().getY());

    using vashel::gui::InfoPanel;
    // The lambda below uses the line's number as an index among the labels, so the panel has to
    // add its labels in the order of the enum.
    auto& info = panel.getInfoPanel();
    // The texts in the order of their lines.
    const auto label = [&info] (InfoPanel::Line line) -> juce::Label&
    { return *childrenOf<juce::Label> (info).at (static_cast<size_t> (line)); };
    const auto text = [&label] (InfoPanel::Line line) { return label (line).getText(); };
    buttonWithTooltip (panel, "About").onClick();
    EXPECT_TRUE (info.isVisible());
    EXPECT_EQ (text (InfoPanel::nameLine), "Talvorine - Flux Crest");
    EXPECT_EQ (text (InfoPanel::versionLine), "1.1.0");
    // The build line has to be exactly seven lower-case hexadecimal digits; the digits themselves
    // change, so they are not compared.
    EXPECT_TRUE (text (InfoPanel::buildLine).containsOnly ("0123456789abcdef"));
    EXPECT_EQ (text (InfoPanel::buildLine).length(), 7);
    // Right-hand texts end in one line.
    const auto rightEnd = [&label] (InfoPanel::Line line) { return label (line).getX() + label (line).getWidth() / 2; };
    EXPECT_EQ (rightEnd (InfoPanel::webLine), rightEnd (InfoPanel::mailLine));
    EXPECT_EQ (rightEnd (InfoPanel::versionLine), rightEnd (InfoPanel::buildLine));

    // Relies on the info panel having a single button, the one that closes it.
    onlyChildOf<juce::Button> (info).onClick();
    EXPECT_FALSE (info.isVisible());
    EXPECT_TRUE (panel.getHiddenPanel().isVisible());

    hiddenPanelClose.onClick();
    EXPECT_FALSE (panel.getHiddenPanel().isVisible());
}

// Draws into images and samples single pixels, at points chosen to lie on plain areas so that
// small changes to text or knobs do not disturb them.
TEST_F (EditorTest, EveryPanelPaintsWithoutAWindow)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    // Checks that the drawings were loaded at all, as a missing one could leave the panel without
    // its knobs while the pixels sampled below still looked right.
    for (const auto knob : { TalvorineComponent::speedKnob, TalvorineComponent::frequencyKnob })
        ASSERT_NE (lookOf<vashel::gui::DrawableKnobLookAndFeel> (panel.getKnob (knob)).knobImage, nullptr);
    ASSERT_NE (lookOf<vashel::gui::LogoButtonLookAndFeel> (buttonWithTooltip (panel, "About")).normalImage, nullptr);

    const auto plain = panel.createComponentSnapshot (panel.getLocalBounds());
    // Inside the LFO frame, clear of knobs and captions: the frame's dark green.
    const auto frame = plain.getPixelAt (10, 160);
    EXPECT_EQ (frame.getRed(), 0x39);
    EXPECT_EQ (frame.getGreen(), 0x58);
    EXPECT_EQ (frame.getBlue(), 0x28);

    panel.getHiddenPanel().setVisible (true);
    // A snapshot of the hidden panel alone, so the point below counts from that panel's corner and
    // not from the main panel's.
    const auto withHidden = panel.getHiddenPanel().createComponentSnapshot (panel.getHiddenPanel().getLocalBounds());
    EXPECT_EQ (withHidden.getPixelAt (197, 60).getGreen(), 0x58);

    auto& info = panel.getInfoPanel();
    info.setVisible (true);
    const auto withInfo = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_LT (withInfo.getPixelAt (10, 160).getGreen(), 0x10); // darkened to about a tenth
    // The logo, faint in the middle, clear of the texts in the corners: the
    // overlay alone is more than its even darkening there.
    const auto overlay = info.createComponentSnapshot (info.getLocalBounds());
    // A pixel near the top edge, midway across, is the reference for the plain darkening. The loop
    // then needs just one pixel in the middle row to differ from it.
    const auto darkening = overlay.getPixelAt (info.getWidth() / 2, 1);
    bool logoShows = false;
    for (int x = 0; x < info.getWidth(); ++x)
        logoShows = logoShows || overlay.getPixelAt (x, info.getHeight() / 2) != darkening;
    EXPECT_TRUE (logoShows);
}

// Runs audio on a second thread while editors come and go, with meters read, the size dragged and
// messages handled in between.
TEST_F (EditorTest, OpeningAndClosingWhileAudioRunsIsSafe)
{
    processor.prepareToPlay (44100.0, 256);
    std::atomic<bool> running{ true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                // One sample of 0.5 in an otherwise silent block gives the processor something to
                // work on. It is written again each time because processBlock replaces the
                // buffer's contents.
                buffer.setSample (0, 0, 0.5f);
                processor.processBlock (buffer, midi);
            }
        });

    for (int i = 0; i < 50; ++i)
    {
        auto editor = openEditor();
        editor->getMainPanel().updateMeters();
        // The targets grow from 512 x 216 to 1002 x 412, so nearly every pass resizes the editor
        // and stores another scale.
        dragTo (*editor, 512 + 10 * i, 216 + 4 * i);
        pumpMessages (5);
    }

    // The thread uses this function's variables by reference and must end before they do;
    // destroying a std::thread that was not joined would also terminate the program.
    running.store (false);
    audio.join();
    // Each closed editor has to sign off from the processor, or it would keep a pointer to a
    // deleted one.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

// ---------------------------------------------------------------------------
// Value bubbles, fine control, host menus and sizes.

namespace
{
using vashel::gui::valueText;

// Makes an event with the same point as position and mouse-down position, marked as not dragged.
// The time offset lets a test send events in quick succession that still carry different times.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             int clicks = 1, int millisecondsLater = 0)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (millisecondsLater);
    return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, time, position, time, clicks, false);
}

const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

// Gives the text a host would show for a plain value. getText expects the normalised 0..1 form,
// hence the conversion first.
juce::String hostText (TalvorineAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.valueTreeState().getParameter (id);
    return parameter->getText (parameter->convertTo0to1 (plain), 0);
}

// Every knob and slider of both panels with its parameter.
std::vector<vashel::gui::PanelSlider*> allSliders (TalvorineComponent& panel)
{
    // The loops cast running numbers to the enums, so both enums have to count up from zero
    // without gaps to their kNum entry.
    std::vector<vashel::gui::PanelSlider*> sliders;
    for (int k = 0; k < TalvorineComponent::kNumKnobs; ++k)
        sliders.push_back (&panel.getKnob (static_cast<TalvorineComponent::Knob> (k)));
    for (int s = 0; s < TalvorineHiddenPanel::kNumSliders; ++s)
        sliders.push_back (&panel.getHiddenPanel().getSlider (static_cast<TalvorineHiddenPanel::SliderControl> (s)));
    return sliders;
}

// Shows the bubble of `slider` as hovering does; both speed knobs and the
// hidden panel are made visible first.
void hover (TalvorineComponent& panel, vashel::gui::PanelSlider& slider)
{
    // The hidden panel is shown just for its own sliders and put away for the main panel's,
    // because it lies over part of that panel.
    panel.getHiddenPanel().setVisible (slider.getParentComponent() == &panel.getHiddenPanel());
    slider.setVisible (true);
    slider.mouseEnter (mouseEvent (slider, { 5.0f, 5.0f }, {}));
}

// Notes where the menu was asked to open instead of opening one. The log is a reference to the
// host's list, since the menu may be destroyed before the test looks; the reference also lets a
// const method add to it.
struct FakeMenu final : juce::HostProvidedContextMenu
{
    juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
    void showNativeMenu (juce::Point<int> position) const override { shownAt.push_back (position); }
    std::vector<juce::Point<int>>& shownAt;
    explicit FakeMenu (std::vector<juce::Point<int>>& log) : shownAt (log) {}
};

// Plays the host: it records which parameter was asked about and hands out a new menu on each
// request. The lists are mutable because JUCE declares the method const.
struct FakeHostContext final : juce::AudioProcessorEditorHostContext
{
    std::unique_ptr<juce::HostProvidedContextMenu>
    getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override
    {
        asked.push_back (parameter);
        return std::make_unique<FakeMenu> (shownAt);
    }
    mutable std::vector<const juce::AudioProcessorParameter*> asked;
    mutable std::vector<juce::Point<int>> shownAt;
};

// Rows of the image region that hold text: pixels much nearer the bubble's
// orange than its green.
int textRowsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Returns the span from the first row with a text pixel to the last, counting gaps between
    // them: rows 12 to 20 give 9. Without any text pixel it returns 0.
    int first = -1, last = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getRed() > 0xc0 && pixel.getGreen() > 0x90)
            {
                if (first < 0)
                    first = y;
                last = y;
                // One matching pixel is enough for a row; this leaves the inner loop and goes on
                // with the next row.
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}
} // namespace

// A plain TEST without the fixture, as the texts depend only on the parameter's id and value. The
// cases take in both ends of each kind of scale, where the wording or the unit changes: level 0
// reads "-inf dB", and envelope times pass from seconds to milliseconds.
TEST (EditorValueTextTest, ContinuousControlsInTheUnitsOfTheAudio)
{
    namespace id = ParameterIds;
    // Two worked cases: toneColor 0.8 lies (0.8 - 0.5) / 0.5 = 60% of the way from band-pass to
    // high-pass, so it reads "40% BP / 60% HP"; drift 0.01 of a full 20% reads "LEFT -0.2%". The
    // third argument, "ignored", must not turn up in any of these texts.
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { id::mainFrequency, 0.0f, "0 Hz" },
        { id::mainFrequency, 0.1f, "39.9 Hz" },
        { id::mainFrequency, 0.25f, "474 Hz" },
        { id::mainFrequency, 0.5f, "3.08 kHz" },
        { id::mainFrequency, 0.75f, "9.20 kHz" },
        { id::mainFrequency, 1.0f, "20.0 kHz" },
        { id::inputLevel, 0.0f, "-inf dB" },
        { id::inputLevel, 0.5f, "-9.0 dB" },
        { id::inputLevel, 0.68f, "0.0 dB" },
        { id::outputLevel, 0.69f, "+0.5 dB" },
        { id::outputLevel, 1.0f, "+16.0 dB" },
        { id::ptnSpeed, 0.0f, "0.10 steps/s" },
        { id::ptnSpeed, 0.66f, "6.58 steps/s" },
        { id::ptnSpeed, 1.0f, "20.0 steps/s" },
        { id::envSpeed, 0.0f, "1.00 s" },
        { id::envSpeed, 0.5f, "373 ms" },
        { id::envSpeed, 1.0f, "10 ms" },
        { id::mainResonance, 0.25f, "25%" },
        { id::ptnWidth, 1.0f, "100%" },
        { id::modPtn, 0.75f, "75%" },
        { id::modEnv, 0.0f, "0%" },
        { id::envSens, 0.33f, "33%" },
        { id::ptnEnvTo, 0.5f, "RATE 50% / DEPTH 50%" },
        { id::ptnEnvTo, 0.01f, "RATE 99% / DEPTH 1%" },
        { id::toneColor, 0.0f, "LOW-PASS" },
        { id::toneColor, 0.25f, "50% LP / 50% BP" },
        { id::toneColor, 0.5f, "BAND-PASS" },
        { id::toneColor, 0.8f, "40% BP / 60% HP" },
        { id::toneColor, 1.0f, "HIGH-PASS" },
        { id::drift, 0.0f, "NO DRIFT" },
        { id::drift, 0.01f, "LEFT -0.2%" },
        { id::drift, 0.5f, "LEFT -10%" },
        { id::drift, 1.0f, "LEFT -20%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.id, c.value, "ignored"), juce::String (c.text)) << c.id << " " << c.value;

    // The texts come from the audio's own tables.
    EXPECT_EQ (vashel::gui::frequencyText (lookup (cutoffTable, 0.37f)), valueText (id::mainFrequency, 0.37f, {}));
    // Goes through the gain table at a position that the list above does not cover, so a text made
    // by a formula of its own would show up as different.
    EXPECT_EQ (vashel::gui::levelText (lookup (levelGainTable, 0.9f)), valueText (id::inputLevel, 0.9f, {}));
}

TEST_F (EditorTest, EveryChoiceHasABubbleTextAndHostsKeepTheirTexts)
{
    namespace id = ParameterIds;
    // Each list follows the order of the parameter's choices, since a choice's plain value is its
    // index. In the sync speeds index 7 is "1/4 note"; in the phases the middle one of eleven,
    // index 5, is "NO SHIFT".
    const std::pair<const char*, std::vector<const char*>> choices[] = {
        { id::ptnSyncSpeed,
          { "2 whole notes", "1 whole note", "1/2 dotted", "1/1 triplet", "1/2 note", "1/4 dotted", "1/2 triplet",
            "1/4 note", "1/5 note", "1/8 dotted", "1/4 triplet", "1/7 note", "1/8 note", "1/9 note", "1/8 triplet",
            "1/16 note", "1/32 note" } },
        { id::ptnShape, { "SINE", "TRIANGLE", "SAWTOOTH", "RAMP", "SQUARE", "PULSE", "RANDOM" } },
        { id::ptnPattern1,
          { "PATTERN 1", "PATTERN 2", "PATTERN 3", "PATTERN 4", "PATTERN 5", "PATTERN 6", "PATTERN 7", "PATTERN 8",
            "PATTERN 9", "PATTERN 10", "PATTERN 11", "PATTERN 12", "PATTERN 13" } },
        { id::ptnPattern2,
          { "PATTERN 1", "PATTERN 2", "PATTERN 3", "PATTERN 4", "PATTERN 5", "PATTERN 6", "PATTERN 7", "PATTERN 8",
            "PATTERN 9", "PATTERN 10", "PATTERN 11", "PATTERN 12", "PATTERN 13" } },
        { id::toneSlope, { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" } },
        { id::ptn2Phase,
          { "-1/2 note", "-1/2 triplet", "-1/4 note", "-1/4 triplet", "-1/8 note", "NO SHIFT", "+1/8 note",
            "+1/4 triplet", "+1/4 note", "+1/2 triplet", "+1/2 note" } },
    };

    for (const auto& [parameterId, texts] : choices)
    {
        auto* choice =
            dynamic_cast<juce::AudioParameterChoice*> (processor.valueTreeState().getParameter (parameterId));
        ASSERT_NE (choice, nullptr) << parameterId;
        // Equal counts are checked before the loop so that a choice added to the parameter without
        // a text here fails, and so that the loop stays within both lists.
        ASSERT_EQ (static_cast<size_t> (choice->choices.size()), texts.size()) << parameterId;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const auto plain = static_cast<float> (i);
            // Passes the parameter's own text along, as some bubble texts may build on it. The
            // bubble can still word it differently: the host's "1/4" is "1/4 note" in the editor.
            EXPECT_EQ (valueText (parameterId, plain, hostText (processor, parameterId, plain)),
                       juce::String (texts[i]))
                << parameterId << " " << i;
        }
    }

    // Hosts still see the parameters' own texts; the editor's knobs speak units.
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    // The same untouched defaults are read twice, first as the host sees them and then as the
    // knobs show them: 0.50 against 3.08 kHz.
    EXPECT_EQ (processor.valueTreeState().getParameter (id::mainFrequency)->getCurrentValueAsText(), "0.50");
    EXPECT_EQ (processor.valueTreeState().getParameter (id::ptnSyncSpeed)->getCurrentValueAsText(), "1/4");
    EXPECT_EQ (processor.valueTreeState().getParameter (id::inputLevel)->getCurrentValueAsText(), "0.68");
    EXPECT_EQ (panel.getKnob (TalvorineComponent::frequencyKnob).valueText(), "3.08 kHz");
    EXPECT_EQ (panel.getKnob (TalvorineComponent::syncSpeedKnob).valueText(), "1/4 note");
    EXPECT_EQ (panel.getKnob (TalvorineComponent::speedKnob).valueText(), "6.58 steps/s");
    EXPECT_EQ (panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::inputLevelSlider).valueText(), "0.0 dB");
    EXPECT_EQ (panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::shiftKnob).valueText(), "NO SHIFT");
    EXPECT_EQ (panel.getKnob (TalvorineComponent::shapeKnob).getTextFromValue (4.0), "SQUARE");
}

TEST_F (EditorTest, DoubleClickReturnsToTheDefaultThroughTheAttachment)
{
    namespace id = ParameterIds;
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    const struct
    {
        // A reference into the open editor, so the editor has to stay open for as long as the
        // cases are used.
        juce::Slider& slider;
        const char* id;
        float moved, standard;
    } cases[] = {
        { panel.getKnob (TalvorineComponent::frequencyKnob), id::mainFrequency, 0.3f, 0.5f },
        { panel.getKnob (TalvorineComponent::shapeKnob), id::ptnShape, 5.0f, 2.0f },
        { panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::inputLevelSlider), id::inputLevel, 0.2f, 0.68f },
        { panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::driftKnob), id::drift, 0.9f, 0.0f },
    };
    for (const auto& c : cases)
    {
        setPlain (processor, c.id, c.moved);
        // Confirms that the slider has followed the parameter away from its default; otherwise the
        // double click would have nothing to undo and the check after it would prove nothing.
        ASSERT_FLOAT_EQ (static_cast<float> (c.slider.getValue()), c.moved) << c.id;
        c.slider.mouseDoubleClick (mouseEvent (c.slider, { 5.0f, 5.0f }, leftButton, 2));
        EXPECT_FLOAT_EQ (plainValue (processor, c.id), c.standard) << c.id;
    }
}

TEST_F (EditorTest, ShiftOrCtrlDragsTenTimesMoreFinely)
{
    auto editor = openEditor();
    auto& knob = editor->getMainPanel().getKnob (TalvorineComponent::resonanceKnob); // 0.25
    // Presses and releases with the plain left button and passes the modifier keys with the drag
    // event only, so it is the state during the movement that decides how fine it is. Screen y
    // grows downwards, hence the subtraction for moving up.
    const auto drag = [&knob] (float pixelsUp, juce::ModifierKeys mods)
    {
        knob.mouseDown (mouseEvent (knob, { 70.0f, 70.0f }, leftButton));
        knob.mouseDrag (mouseEvent (knob, { 70.0f, 70.0f - pixelsUp }, mods));
        knob.mouseUp (mouseEvent (knob, { 70.0f, 70.0f - pixelsUp }, leftButton));
    };

    // 100 of 250 pixels is 0.4, so 0.25 becomes 0.65. With Shift the same distance adds a tenth of
    // that, 0.04, and with Ctrl the downward drag takes it away again.
    drag (100.0f, leftButton); // 250 pixels span the whole range
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainResonance), 0.65f);
    drag (100.0f, leftButton.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainResonance), 0.69f);
    drag (-100.0f, leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainResonance), 0.65f);

    // Holding Shift from halfway on: 50 plain pixels, then 50 fine ones.
    knob.mouseDown (mouseEvent (knob, { 70.0f, 70.0f }, leftButton));
    knob.mouseDrag (mouseEvent (knob, { 70.0f, 20.0f }, leftButton));
    // The first 50 pixels count 0.2 and the next 50, now fine, count 0.02: 0.65 + 0.22 = 0.87.
    // Applying the fine rate to the whole drag would make the knob jump back, to 0.69.
    knob.mouseDrag (mouseEvent (knob, { 70.0f, -30.0f }, leftButton.withFlags (juce::ModifierKeys::shiftModifier)));
    knob.mouseUp (mouseEvent (knob, { 70.0f, -30.0f }, leftButton));
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainResonance), 0.87f);
}

// One notch moves a continuous control by 0.01 and a choice by one entry, whatever the size of its
// range.
TEST_F (EditorTest, TheWheelMovesOneStepPerNotch)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    juce::MouseWheelDetails notch{};
    notch.deltaY = 50.0f / 256.0f;
    int later = 0;
    const auto turn = [&] (juce::Slider& slider, float direction)
    {
        auto wheel = notch;
        wheel.deltaY *= direction;
        // The time moves on with each event because JUCE's slider drops a wheel event that carries
        // the same time as the one before, taking it for a duplicate.
        slider.mouseWheelMove (mouseEvent (slider, { 5.0f, 5.0f }, {}, 1, ++later), wheel);
    };

    turn (panel.getKnob (TalvorineComponent::frequencyKnob), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainFrequency), 0.51f);
    // Two notches down from 0.51 pass the starting value of 0.5, which shows that both directions
    // use the same step.
    turn (panel.getKnob (TalvorineComponent::frequencyKnob), -1.0f);
    turn (panel.getKnob (TalvorineComponent::frequencyKnob), -1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainFrequency), 0.49f);
    turn (panel.getKnob (TalvorineComponent::shapeKnob), 1.0f);
    EXPECT_EQ (plainValue (processor, ParameterIds::ptnShape), 3.0f);
    turn (panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::outputLevelSlider), -1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outputLevel), 0.67f);

    // Smooth scrolling adds up to whole steps.
    auto smooth = notch;
    smooth.isSmooth = true;
    smooth.deltaY = 0.05f;
    // This knob starts at the top of its range, so the scroll goes downwards, where there is room
    // to move.
    auto& width = panel.getKnob (TalvorineComponent::widthKnob); // 1.0
    smooth.deltaY = -0.05f;
    for (int i = 0; i < 6; ++i)
        width.mouseWheelMove (mouseEvent (width, { 5.0f, 5.0f }, {}, 1, ++later), smooth);
    // Six small scrolls make two whole steps, from 1.0 to 0.98. Moving one step per event would
    // have ended at 0.94.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::ptnWidth), 0.98f);
}

TEST_F (EditorTest, RightClickOpensTheHostsMenuForTheParameter)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    auto& knob = panel.getKnob (TalvorineComponent::frequencyKnob);

    // Without a host menu a right-click changes nothing.
    knob.mouseDown (mouseEvent (knob, { 10.0f, 10.0f }, rightButton));
    // The same 100 pixels upwards with the left button would move the knob by 0.4.
    knob.mouseDrag (mouseEvent (knob, { 10.0f, -90.0f }, rightButton));
    knob.mouseUp (mouseEvent (knob, { 10.0f, -90.0f }, rightButton));
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainFrequency), 0.5f);

    FakeHostContext host;
    editor->setHostContext (&host);
    knob.mouseDown (mouseEvent (knob, { 10.0f, 10.0f }, rightButton));
    knob.mouseUp (mouseEvent (knob, { 10.0f, 10.0f }, rightButton));
    ASSERT_EQ (host.asked.size(), 1u);
    EXPECT_EQ (host.asked[0], processor.valueTreeState().getParameter (ParameterIds::mainFrequency));
    // The click was at (10, 10) inside the knob; the menu position has to be given in the editor's
    // coordinates, which puts the knob's corner at (668, 70).
    EXPECT_EQ (host.shownAt[0], juce::Point<int> (678, 80)); // in the editor, at scale 1
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainFrequency), 0.5f);

    auto& level = panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::inputLevelSlider);
    level.mouseDown (mouseEvent (level, { 9.0f, 50.0f }, rightButton));
    level.mouseUp (mouseEvent (level, { 9.0f, 50.0f }, rightButton));
    EXPECT_EQ (host.asked.back(), processor.valueTreeState().getParameter (ParameterIds::inputLevel));
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::inputLevel), 0.68f);

    auto& spectral = panel.getHiddenPanel().getSwitch (TalvorineHiddenPanel::harmonicSwitch);
    spectral.mouseDown (mouseEvent (spectral, { 5.0f, 5.0f }, rightButton));
    spectral.mouseUp (mouseEvent (spectral, { 5.0f, 5.0f }, rightButton));
    EXPECT_EQ (host.asked.back(), processor.valueTreeState().getParameter (ParameterIds::harmonic));
    // The switch was on before and must still be on: a right-click asks for the menu without
    // toggling it.
    EXPECT_EQ (plainValue (processor, ParameterIds::harmonic), 1.0f);
    // One menu each for the knob, the slider and the switch; the first right-click, made before
    // there was a host, added none.
    EXPECT_EQ (host.shownAt.size(), 3u);
    // The editor holds only a pointer to the host, and host, declared after editor, is destroyed
    // first. Clearing the pointer keeps the editor from being left with a dangling one.
    editor->setHostContext (nullptr);
}

TEST_F (EditorTest, BubblesStayInsideAndOffTheirCaptionsAtEverySize)
{
    for (const char* scale : { "0.5", "1", "2" })
    {
        SCOPED_TRACE (scale);
        storeScaleText (scale);
        auto editor = openEditor();
        auto& panel = editor->getMainPanel();
        // Screen pixels per pixel of the panel's design: 0.5, 1 or 2. The bubble lives in the
        // scaled panel, so its font has to be multiplied by this to get the height on screen.
        const float factor = static_cast<float> (editor->getWidth()) / 1024.0f;

        for (auto* slider : allSliders (panel))
        {
            SCOPED_TRACE (slider->parameter->paramID);
            hover (panel, *slider);
            // The panel has one bubble that its controls share, so the test first asks whom it is
            // showing for.
            const auto& bubble = panel.getValueBubble();
            ASSERT_TRUE (bubble.isShowingFor (*slider));
            EXPECT_EQ (bubble.getText(), slider->valueText());
            EXPECT_TRUE (panel.getLocalBounds().contains (bubble.getBounds()));
            // The caption is kept in the coordinates of the slider's parent, which is the hidden
            // panel for some controls; it is converted so that it can be compared with the
            // bubble's bounds.
            const auto caption = panel.getLocalArea (slider->getParentComponent(), slider->caption);
            EXPECT_FALSE (bubble.getBounds().intersects (caption));
            EXPECT_FALSE (bubble.getBounds().intersects (panel.getLocalArea (slider, slider->getLocalBounds())));
            // At least 20 pixels of font on screen, whatever the scale.
            EXPECT_GE (bubble.fontHeightFor (factor) * factor, 20.0f - 1.0e-3f);

            // Dragging updates it; leaving hides it.
            slider->setValue (slider->getMinimum(), juce::sendNotificationSync);
            EXPECT_EQ (bubble.getText(), slider->valueText());
            slider->mouseExit (mouseEvent (*slider, { -5.0f, -5.0f }, {}));
            EXPECT_FALSE (bubble.isVisible());
        }
    }
}

// Counts the rows of text actually painted, since a font height alone does not tell how tall the
// letters come out.
TEST_F (EditorTest, HalfSizeBubbleTextIsAtLeastNinePixelsTall)
{
    storeScaleText ("0.5");
    auto editor = openEditor();
    ASSERT_EQ (editor->getWidth(), 512);
    auto& panel = editor->getMainPanel();
    for (auto* slider : { &panel.getKnob (TalvorineComponent::frequencyKnob),
                          &panel.getHiddenPanel().getSlider (TalvorineHiddenPanel::shiftKnob) })
    {
        hover (panel, *slider);
        // Taken from the editor, not the panel, so that the image holds the pixels of the
        // half-size view.
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        // Inside the orange rim and its rounded corners.
        const auto bubble = editor->getLocalArea (&panel, panel.getValueBubble().getBounds()).reduced (8, 4);
        EXPECT_GE (textRowsIn (shot, bubble), 9) << panel.getValueBubble().getText();
        // The bubble is the panel's green, not JUCE's slate.
        const auto fill = shot.getPixelAt (bubble.getX() - 3, bubble.getCentreY());
        EXPECT_EQ (fill.getGreen(), 0x58);
    }
}

TEST_F (EditorTest, SizesFromHalfToDoubleKeepTheGripClearOfLogoAndFrames)
{
    // These rectangles are in the design's 1024 x 432 coordinates. The grip covers 998 to 1014
    // across and 390 to 406 down, so it ends 5 above the name, which begins at 411, and lies
    // inside both frames.
    const juce::Rectangle<float> makerName (948.0f, 411.0f, 61.0f, 10.0f); // NAME-VASHEL
    const juce::Rectangle<float> mainFrameInside (634.0f, 4.0f, 388.0f, 423.0f);
    const juce::Rectangle<float> hiddenFrameInside (638.0f, 234.0f, 379.0f, 191.0f);

    for (const char* scale : { "0.5", "1", "2" })
    {
        SCOPED_TRACE (scale);
        storeScaleText (scale);
        auto editor = openEditor();
        const float factor = static_cast<float> (editor->getWidth()) / 1024.0f;
        EXPECT_EQ (editor->getHeight(), static_cast<int> (432.0f * factor));
        // Exact comparison works because 0.5, 1 and 2 need no rounding in binary.
        EXPECT_EQ (editor->getMainPanel().getTransform().mat00, factor);
        EXPECT_TRUE (editor->resizableCorner == nullptr); // JUCE's fixed grip is not used

        const auto& grip = onlyChildOf<vashel::gui::ResizeGrip> (*editor);
        EXPECT_TRUE (grip.isVisible());
        EXPECT_EQ (grip.getBounds(), (juce::Rectangle<float> (998.0f, 390.0f, 16.0f, 16.0f) * factor).toNearestInt());
        // Dividing by the scale brings the grip back to design coordinates, so one set of
        // rectangles serves all three sizes.
        const auto gripInDesign = grip.getBounds().toFloat() / factor;
        EXPECT_FALSE (gripInDesign.intersects (makerName));
        EXPECT_TRUE (mainFrameInside.contains (gripInDesign));
        EXPECT_TRUE (hiddenFrameInside.contains (gripInDesign));
    }
}

TEST_F (EditorTest, ButtonsHaveTooltipsAndEscapeClosesTheInfoPanel)
{
    auto editor = openEditor();
    auto& panel = editor->getMainPanel();
    // Each tooltip on the one button that does what it says.
    buttonWithTooltip (panel, "More controls").onClick();
    EXPECT_TRUE (panel.getHiddenPanel().isVisible());
    auto& about = buttonWithTooltip (panel, "About");
    // The editor shows the tooltips in a window of its own, in its own look.
    const auto& tooltips = onlyChildOf<juce::TooltipWindow> (*editor);
    EXPECT_NE (dynamic_cast<const vashel::gui::TooltipLookAndFeel*> (&tooltips.getLookAndFeel()), nullptr);

    about.onClick();
    ASSERT_TRUE (panel.getInfoPanel().isVisible());
    // Returning false leaves a key to others, such as the host; only Escape is taken, and then
    // only while the info panel is open, as the last check shows.
    EXPECT_FALSE (panel.getInfoPanel().keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (panel.getInfoPanel().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.getInfoPanel().isVisible());

    // Also when the keys reach the main panel first.
    about.onClick();
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.getInfoPanel().isVisible());
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

// Renders the editor with value bubbles at half, full and double size into
// PNGs in the folder named by TALVORINE_SCREENSHOTS: one picture per size with
// the bubble of FREQUENCY, and one sheet per size of every control's bubble.
TEST_F (EditorTest, Screenshots)
{
    const auto* folderName = std::getenv ("TALVORINE_SCREENSHOTS");
    // Without the variable the test is reported as skipped, not passed, and writes nothing.
    if (folderName == nullptr)
        GTEST_SKIP() << "set TALVORINE_SCREENSHOTS to a folder to write them";
    // getChildFile resolves a relative name against the working directory and takes an absolute
    // path as it is.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (folderName));
    ASSERT_TRUE (out.createDirectory());

    const auto write = [&out] (const juce::Image& image, const juce::String& name)
    {
        const auto file = out.getChildFile (name);
        // A FileOutputStream opens an existing file at its end, so without deleting it first a
        // second run would append the new picture behind the old one.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    };

    for (const char* scale : { "0.5", "1.0", "2.0" })
    {
        storeScaleText (scale);
        auto editor = openEditor();
        auto& panel = editor->getMainPanel();
        auto& sync = panel.getHiddenPanel().getSwitch (TalvorineHiddenPanel::syncSwitch);

        hover (panel, panel.getKnob (TalvorineComponent::frequencyKnob));
        write (editor->createComponentSnapshot (editor->getLocalBounds()),
               juce::String ("editor-bubble-") + scale + ".png");

        // Every control with its bubble: a crop of the editor around both,
        // laid out on one sheet.
        std::vector<juce::Image> crops;
        for (auto* slider : allSliders (panel))
        {
            // Sync is on just for the synced speed knob. The two speed knobs take turns, and this
            // way the other one is hidden in each picture.
            sync.setToggleState (slider == &panel.getKnob (TalvorineComponent::syncSpeedKnob),
                                 juce::sendNotificationSync);
            hover (panel, *slider);
            // The area spans the bubble and its control with 12 design pixels around them,
            // converted to the editor's pixels. It is cut to the editor below, because near an
            // edge the margin would reach outside.
            const auto area =
                editor->getLocalArea (&panel, panel.getValueBubble()
                                                  .getBounds()
                                                  .getUnion (panel.getLocalArea (slider, slider->getLocalBounds()))
                                                  .expanded (12));
            crops.push_back (editor->createComponentSnapshot (area.getIntersection (editor->getLocalBounds())));
        }
        // The parameter belongs to the processor and would otherwise carry over to the editor of
        // the next scale.
        sync.setToggleState (false, juce::sendNotificationSync);

        int cellWidth = 0, cellHeight = 0;
        // The largest crop sets the cell size, so pictures of different sizes do not overlap on
        // the sheet.
        for (const auto& crop : crops)
        {
            cellWidth = std::max (cellWidth, crop.getWidth());
            cellHeight = std::max (cellHeight, crop.getHeight());
        }
        const int columns = 4;
        // Rounds up so that a last row that is only partly filled still gets its place: 9 crops in
        // 4 columns give (9 + 3) / 4 = 3 rows.
        const int rows = static_cast<int> ((crops.size() + columns - 1) / columns);
        juce::Image sheet (juce::Image::RGB, columns * cellWidth, rows * cellHeight, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::white);
        // Fills the sheet row by row: crop 5 goes to column 5 % 4 = 1 of row 5 / 4 = 1, both
        // counted from zero.
        for (size_t i = 0; i < crops.size(); ++i)
            g.drawImageAt (crops[i], static_cast<int> (i % columns) * cellWidth,
                           static_cast<int> (i / columns) * cellHeight);
        write (sheet, juce::String ("editor-bubbles-all-") + scale + ".png");
    }
}
