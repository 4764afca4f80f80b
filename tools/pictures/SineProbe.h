#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// Measures the steady-state gain of a running system at single frequencies:
// a quiet sine plays until the system has settled, then the output is
// correlated with the sine over whole periods.
class SineProbe
{
public:
    // Processes a stereo block in place.
    using Process = std::function<void (juce::AudioBuffer<float>&)>;

    SineProbe (double sampleRate, Process process);

    // Gain of the left channel in dB at each frequency, measured in turn.
    std::vector<double> measureDb (const std::vector<double>& frequencies);

    // Frequencies spaced evenly on a log axis, both ends included.
    static std::vector<double> logSpaced (double lowHz, double highHz, int perOctave);
    // Frequencies a fixed step apart from lowHz up to highHz.
    static std::vector<double> linearSpaced (double lowHz, double highHz, double stepHz);

private:
    double measureOneDb (double frequency);

    double rate;
    Process process;
    juce::AudioBuffer<float> block;
    double phase = 0.0;
};
