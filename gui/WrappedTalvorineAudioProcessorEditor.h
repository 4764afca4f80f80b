#pragma once

#include "gui/LookAndFeels.h"
#include "gui/PanelControls.h"
#include "gui/TalvorineComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TalvorineAudioProcessor;

// The plug-in window: shows the whole main panel, centred, at the largest scale
// up to double size that the window's size allows (hosts may force any size),
// paints the margin around it, and remembers the scale in a settings file
// shared by all instances.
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
    // Room kept on screen for the host's window around the editor: title bar,
    // the host's own controls above it and the borders.
    static constexpr int kHostFrameWidth = 32, kHostFrameHeight = 128;

    explicit WrappedTalvorineAudioProcessorEditor (TalvorineAudioProcessor& owner);
    ~WrappedTalvorineAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Where the settings file lives; empty means the platform's usual
    // folders. Lets tests and packagers keep the file elsewhere.
    static juce::File& settingsFolderOverride();

    // The options of the settings file.
    static juce::PropertiesFile::Options settingsOptions();

    // The screen area the editor opens within; empty means the user area of
    // the display under the mouse. Lets tests choose the screen.
    static juce::Rectangle<int>& screenAreaOverride();

    // A stored scale made usable: clamped to the size limits, 1.0 when it is
    // not a positive number.
    static double usableScale (double stored) noexcept;

    // The largest scale up to `scale`, but not below kMinimumScale, at which
    // the editor and the host's window around it fit in `screen`; `scale`
    // itself when there is no screen.
    static double scaleWithin (double scale, juce::Rectangle<int> screen) noexcept;

    // The smallest editor that shows the whole panel at `scale`. The scale
    // fitted into it is at least `scale` and gives the same size again, so
    // reopening at a remembered scale never drifts.
    static juce::Rectangle<int> sizeFor (double scale) noexcept;

    // Where the main panel goes in an editor of the given size: scaled alike
    // in both directions to the largest scale up to kMaximumScale at which all
    // of it fits, centred on whole pixels.
    static juce::AffineTransform panelTransformFor (int width, int height) noexcept;

    TalvorineComponent& getMainPanel() noexcept { return mainPanel; }

private:
    // What the editor's constrainer tells hosts that ask before they resize:
    // the grip's aspect ratio and limits. A size that a host or its wrapper
    // imposes all the same is kept as it is, since the panel fits any size.
    class HostSizeHints final : public juce::ComponentBoundsConstrainer
    {
        void checkBounds (juce::Rectangle<int>&, const juce::Rectangle<int>&, const juce::Rectangle<int>&, bool, bool,
                          bool, bool) override
        {
        }
    };

    TalvorineComponent mainPanel;
    juce::ApplicationProperties settings;
    vashel::gui::TooltipLookAndFeel tooltipLookAndFeel;
    juce::TooltipWindow tooltipWindow;
    HostSizeHints hostSizeHints;
    // The grip keeps the aspect ratio between half and double size.
    juce::ComponentBoundsConstrainer gripLimits;
    vashel::gui::ResizeGrip resizeGrip;
    // False when an unreadable settings file could not be removed: the
    // editor then neither reads nor writes its scale.
    bool settingsUsable = true;

    juce::PropertiesFile* settingsFile();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedTalvorineAudioProcessorEditor)
};
