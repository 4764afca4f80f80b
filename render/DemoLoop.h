#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short stereo drum loop over a low sawtooth chord, so that the filter's
// movement and the pattern's rhythm are easy to hear.
juce::AudioBuffer<float> makeDemoLoop (double sampleRate, double bpm, double seconds);
