#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// A short-time spectrum of one channel, drawn with time across and a log
// frequency axis up the side.
class Spectrogram
{
public:
    Spectrogram (const juce::AudioBuffer<float>& audio, int channel, double sampleRate);

    void draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const;

    // The colour scale with its dB labels, drawn as a vertical bar.
    static void drawScale (juce::Graphics& g, juce::Rectangle<int> area);

private:
    static juce::Colour colourFor (float db);
    float levelAt (double seconds, double hz) const;

    double rate;
    double seconds;
    std::vector<std::vector<float>> frames; // dB per frame and bin
};
