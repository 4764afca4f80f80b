#pragma once

#include "gui/LookAndFeels.h"
#include "gui/PanelControls.h"
#include "gui/TalvorineComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TalvorineAudioProcessor;

// The plug-in window: shows the main panel scaled between half and double size
// and remembers the scale in a settings file shared by all instances.
class WrappedTalvorineAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr double kAspectRatio = 1024.0 / 432.0;
    static constexpr double kMinimumScale = 0.5;
    static constexpr double kMaximumScale = 2.0;
    static constexpr int kTooltipDelayMs = 600;
    // Tooltip text height at scale 1 and on screen at the least.
    static constexpr float kTooltipFontHeight = 15.0f;
    static constexpr float kSmallestTooltipFontHeight = 13.0f;
    // The resize grip's box in design units: just above the maker's name in
    // the lower right corner, clear of the frames (also of the hidden
    // panel's, when it is open), scaled with the panel.
    static constexpr int kGripX = 998, kGripY = 390, kGripSize = 16;
    static constexpr const char* kScaleKey = "scaleFactor";

    explicit WrappedTalvorineAudioProcessorEditor (TalvorineAudioProcessor& owner);
    ~WrappedTalvorineAudioProcessorEditor() override;

    void resized() override;

    // Where the settings file lives; empty means the platform's usual
    // folders. Lets tests and packagers keep the file elsewhere.
    static juce::File& settingsFolderOverride();

    // The options of the settings file.
    static juce::PropertiesFile::Options settingsOptions();

    // A stored scale made usable: clamped to the size limits, 1.0 when it is
    // not a positive number.
    static double usableScale (double stored) noexcept;

    TalvorineComponent& getMainPanel() noexcept { return mainPanel; }
    const vashel::gui::ResizeGrip& getResizeGripForTesting() const noexcept { return resizeGrip; }
    const juce::TooltipWindow& getTooltipWindowForTesting() const noexcept { return tooltipWindow; }

private:
    TalvorineComponent mainPanel;
    juce::ApplicationProperties settings;
    vashel::gui::TooltipLookAndFeel tooltipLookAndFeel;
    juce::TooltipWindow tooltipWindow;
    vashel::gui::ResizeGrip resizeGrip;
    // False when an unreadable settings file could not be removed: the
    // editor then neither reads nor writes its scale.
    bool settingsUsable = true;

    juce::PropertiesFile* settingsFile();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedTalvorineAudioProcessorEditor)
};
