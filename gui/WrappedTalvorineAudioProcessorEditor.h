#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TalvorineAudioProcessor;

// The plug-in window.
class WrappedTalvorineAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit WrappedTalvorineAudioProcessorEditor (TalvorineAudioProcessor& owner);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedTalvorineAudioProcessorEditor)
};
