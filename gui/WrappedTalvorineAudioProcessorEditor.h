#pragma once

#include "gui/TalvorineComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TalvorineAudioProcessor;

// The plug-in window: shows the main panel scaled between half and full size
// and remembers the scale in a settings file shared by all instances.
class WrappedTalvorineAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr double kAspectRatio = 1024.0 / 432.0;
    static constexpr double kMinimumScale = 0.5;
    static constexpr double kMaximumScale = 1.0;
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

    TalvorineComponent mainPanel;
    juce::ApplicationProperties settings;

private:
    // False when an unreadable settings file could not be removed: the
    // editor then neither reads nor writes its scale.
    bool settingsUsable = true;

    juce::PropertiesFile* settingsFile();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedTalvorineAudioProcessorEditor)
};
