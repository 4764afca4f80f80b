#include "gui/WrappedTalvorineAudioProcessorEditor.h"

#include "processor/TalvorineAudioProcessor.h"

namespace
{
constexpr int kFullWidth = 1024;
constexpr int kFullHeight = 432;
} // namespace

WrappedTalvorineAudioProcessorEditor::WrappedTalvorineAudioProcessorEditor (TalvorineAudioProcessor& owner) :
    juce::AudioProcessorEditor (owner)
{
    setSize (kFullWidth, kFullHeight);
}

void WrappedTalvorineAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
