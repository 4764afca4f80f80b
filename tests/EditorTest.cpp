#include "MessagePump.h"
#include "TestHost.h"
#include "gui/WrappedTalvorineAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Keeps the settings file in a folder of its own, never the user's.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("talvorine-settings");
        folder.createDirectory();
        WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = folder;
    }

    void TearDown() override
    {
        WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = juce::File();
        folder.deleteRecursively();
    }

    juce::File settingsFile() const { return WrappedTalvorineAudioProcessorEditor::settingsOptions().getDefaultFile(); }

    void storeScaleText (const juce::String& text) const
    {
        juce::PropertiesFile file (WrappedTalvorineAudioProcessorEditor::settingsOptions());
        file.setValue ("scaleFactor", text);
        ASSERT_TRUE (file.save());
    }

    double storedScale() const
    {
        juce::PropertiesFile file (WrappedTalvorineAudioProcessorEditor::settingsOptions());
        return file.getDoubleValue ("scaleFactor", -1.0);
    }

    // Drags the editor's right edge, as the grip and most hosts do.
    static void dragTo (WrappedTalvorineAudioProcessorEditor& editor, int width, int height)
    {
        editor.getConstrainer()->setBoundsForComponent (&editor, { 0, 0, width, height }, false, false, false, true);
    }

    std::unique_ptr<WrappedTalvorineAudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<WrappedTalvorineAudioProcessorEditor> (
            dynamic_cast<WrappedTalvorineAudioProcessorEditor*> (processor.createEditor()));
    }

    juce::File folder;
    TalvorineAudioProcessor processor;
};
} // namespace

TEST_F (EditorTest, FirstOpeningIsFullSizeAndStoresTheScale)
{
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1024);
        EXPECT_EQ (editor->getHeight(), 432);
        EXPECT_TRUE (editor->mainPanel.getTransform().isIdentity());
        EXPECT_EQ (editor->mainPanel.getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));
        EXPECT_TRUE (editor->isResizable());
    }
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (storedScale(), 1.0);
}

TEST_F (EditorTest, DraggingKeepsTheAspectRatioAndIsRemembered)
{
    {
        auto editor = openEditor();
        dragTo (*editor, 768, 500);
        EXPECT_EQ (editor->getWidth(), 768);
        EXPECT_EQ (editor->getHeight(), 324);
        EXPECT_EQ (editor->mainPanel.getTransform().mat00, 0.75f);
        EXPECT_EQ (editor->mainPanel.getTransform().mat11, 0.75f);

        dragTo (*editor, 300, 100);
        EXPECT_EQ (editor->getWidth(), 512);
        EXPECT_EQ (editor->getHeight(), 216);
        dragTo (*editor, 2000, 900);
        EXPECT_EQ (editor->getWidth(), 1024);
        EXPECT_EQ (editor->getHeight(), 432);
        dragTo (*editor, 768, 324);
    }
    EXPECT_EQ (storedScale(), 0.75);
    auto reopened = openEditor();
    EXPECT_EQ (reopened->getWidth(), 768);
    EXPECT_EQ (reopened->getHeight(), 324);
}

TEST_F (EditorTest, StoredScalesOpenAtTheirSizeAndBadOnesAtAUsableOne)
{
    const struct
    {
        const char* stored;
        int width, height;
    } cases[] = {
        { "0.6", 614, 259 }, { "0.75", 768, 324 }, { "0.3", 512, 216 },  { "7", 1024, 432 }, { "0", 1024, 432 },
        { "-1", 1024, 432 }, { "nan", 1024, 432 }, { "abc", 1024, 432 }, { "", 1024, 432 },  { "inf", 1024, 432 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeScaleText (c.stored);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_GT (editor->mainPanel.getTransform().mat00, 0.0f);
    }

    storeScaleText ("0.6");
    openEditor().reset();
    EXPECT_EQ (storedScale(), 0.599609375);
    auto again = openEditor();
    EXPECT_EQ (again->getWidth(), 614);
    EXPECT_EQ (again->getHeight(), 259);
}

TEST_F (EditorTest, SettingsThatAreNotTextAreDiscarded)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    const char notText[] = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scaleFactor\" val=\"0.5\"/>\xc9";
    ASSERT_TRUE (settingsFile().replaceWithData (notText, sizeof (notText) - 1));

    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 1024);
        EXPECT_EQ (editor->getHeight(), 432);
    }
    EXPECT_EQ (storedScale(), 1.0); // a fresh file took its place
}

TEST_F (EditorTest, KnobsAndParametersFollowEachOther)
{
    auto editor = openEditor();
    auto& panel = editor->mainPanel;

    panel.knobs[TalvorineComponent::frequencyKnob].setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mainFrequency), 0.3f);

    setPlain (processor, ParameterIds::ptnShape, 4.0f);
    EXPECT_EQ (panel.knobs[TalvorineComponent::shapeKnob].getValue(), 4.0);
    EXPECT_EQ (panel.knobs[TalvorineComponent::shapeKnob].getTextFromValue (4.0), "SQUARE");

    panel.hiddenPanel.inputLevel.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::inputLevel), 0.5f);
    panel.hiddenPanel.harmonic.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (processor, ParameterIds::harmonic), 0.0f);
    setPlain (processor, ParameterIds::ptn1Flip, 1.0f);
    EXPECT_TRUE (panel.hiddenPanel.flip1.getToggleState());
}

TEST_F (EditorTest, SyncSwitchSwapsTheSpeedKnobsAlsoFromTheHost)
{
    auto editor = openEditor();
    auto& knobs = editor->mainPanel.knobs;
    EXPECT_TRUE (knobs[TalvorineComponent::speedKnob].isVisible());
    EXPECT_FALSE (knobs[TalvorineComponent::syncSpeedKnob].isVisible());
    EXPECT_EQ (knobs[TalvorineComponent::speedKnob].getBounds(), juce::Rectangle<int> (35, 53, 90, 90));

    setPlain (processor, ParameterIds::ptnSync, 1.0f); // as host automation would
    EXPECT_FALSE (knobs[TalvorineComponent::speedKnob].isVisible());
    EXPECT_TRUE (knobs[TalvorineComponent::syncSpeedKnob].isVisible());

    editor->mainPanel.hiddenPanel.sync.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (knobs[TalvorineComponent::speedKnob].isVisible());
    EXPECT_EQ (plainValue (processor, ParameterIds::ptnSync), 0.0f);
}

TEST_F (EditorTest, LedsShowClampedReadings)
{
    auto editor = openEditor();
    const float readings[] = { 1.7f, -0.2f, 0.5f, 0.25f };
    const int alphas[] = { 255, 0, 128, 64 };
    for (size_t i = 0; i < 4; ++i)
        processor.meterReadings[i].store (readings[i]);

    editor->mainPanel.updateMeters();
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& led = editor->mainPanel.meterLeds[i];
        EXPECT_GE (led.level, 0.0f);
        EXPECT_LE (led.level, 1.0f);
        EXPECT_EQ (vashel::gui::MeterLED::glowAlpha (led.level), alphas[i]) << i;
    }
}

TEST_F (EditorTest, PanelsOpenAndClose)
{
    auto editor = openEditor();
    auto& panel = editor->mainPanel;
    EXPECT_FALSE (panel.hiddenPanel.isVisible());
    EXPECT_FALSE (panel.infoPanel.isVisible());
    EXPECT_EQ (panel.hiddenPanel.getBounds(), juce::Rectangle<int> (630, 226, 394, 206));
    EXPECT_EQ (panel.hiddenPanel.closeButton.getX(), 186);

    panel.hiddenPanelButton.onClick();
    EXPECT_TRUE (panel.hiddenPanel.isVisible());
    // The main knobs end above the hidden panel.
    EXPECT_LE (panel.knobs[TalvorineComponent::frequencyKnob].getBottom(), panel.hiddenPanel.getY());

    panel.logoButton.onClick();
    EXPECT_TRUE (panel.infoPanel.isVisible());
    EXPECT_EQ (panel.infoPanel.nameLabel.getText(), "Talvorine - Flux Crest");
    EXPECT_EQ (panel.infoPanel.versionLabel.getText(), "1.1.0");
    EXPECT_TRUE (panel.infoPanel.buildLabel.getText().containsOnly ("0123456789abcdef"));
    EXPECT_EQ (panel.infoPanel.buildLabel.getText().length(), 7);
    // Right-hand texts end in one line.
    const auto& info = panel.infoPanel;
    const auto rightEnd = [] (const juce::Label& label) { return label.getX() + label.getWidth() / 2; };
    EXPECT_EQ (rightEnd (info.webLabel), rightEnd (info.mailLabel));
    EXPECT_EQ (rightEnd (info.versionLabel), rightEnd (info.buildLabel));

    panel.infoPanel.closeButton.onClick();
    EXPECT_FALSE (panel.infoPanel.isVisible());
    EXPECT_TRUE (panel.hiddenPanel.isVisible());

    panel.hiddenPanel.closeButton.onClick();
    EXPECT_FALSE (panel.hiddenPanel.isVisible());
}

TEST_F (EditorTest, EveryPanelPaintsWithoutAWindow)
{
    auto editor = openEditor();
    auto& panel = editor->mainPanel;
    ASSERT_NE (panel.panelArtwork, nullptr);
    ASSERT_NE (panel.knobLookAndFeel.knobImage, nullptr);
    ASSERT_NE (panel.mainKnobLookAndFeel.knobImage, nullptr);
    ASSERT_NE (panel.logoButtonLookAndFeel.normalImage, nullptr);
    ASSERT_NE (panel.infoPanel.logoImage, nullptr);

    const auto plain = panel.createComponentSnapshot (panel.getLocalBounds());
    // Inside the LFO frame, clear of knobs and captions: the frame's dark green.
    const auto frame = plain.getPixelAt (10, 160);
    EXPECT_EQ (frame.getRed(), 0x39);
    EXPECT_EQ (frame.getGreen(), 0x58);
    EXPECT_EQ (frame.getBlue(), 0x28);

    panel.hiddenPanel.setVisible (true);
    const auto withHidden = panel.hiddenPanel.createComponentSnapshot (panel.hiddenPanel.getLocalBounds());
    EXPECT_EQ (withHidden.getPixelAt (197, 60).getGreen(), 0x58);

    panel.infoPanel.setVisible (true);
    const auto withInfo = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_LT (withInfo.getPixelAt (10, 160).getGreen(), 0x10); // darkened to about a tenth
}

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
                buffer.setSample (0, 0, 0.5f);
                processor.processBlock (buffer, midi);
            }
        });

    for (int i = 0; i < 50; ++i)
    {
        auto editor = openEditor();
        editor->mainPanel.updateMeters();
        dragTo (*editor, 512 + 10 * i, 432);
        pumpMessages (5);
    }

    running.store (false);
    audio.join();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
