/*
 * Computes the demo sample by sample from formulas of time: one drum value shared by both
 * channels, plus a chord value for each. The fixed noise seed makes equal arguments give equal
 * audio.
 */
#include "DemoLoop.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Kick on every beat, snare on two and four, hats on every eighth.
float drums (double beat, juce::Random& noise)
{
    const double inBeat = beat - std::floor (beat);
    const double inEighth = beat * 2.0 - std::floor (beat * 2.0);
    const auto beatInBar = static_cast<int> (std::floor (beat)) % 4;

    // The slope of this phase is the pitch: 50 + 360 * exp(-30 * inBeat) cycles per beat, so at
    // 120 bpm the kick drops from 820 Hz towards 100 Hz.
    const double kickPhase = kTwoPi * (50.0 * inBeat + 12.0 * (1.0 - std::exp (-inBeat * 30.0)));
    const double kick = std::sin (kickPhase) * std::exp (-inBeat * 9.0);
    const double snare =
        (beatInBar == 1 || beatInBar == 3) ? (noise.nextFloat() * 2.0f - 1.0f) * std::exp (-inBeat * 14.0) : 0.0;
    const double hat = (noise.nextFloat() * 2.0f - 1.0f) * std::exp (-inEighth * 60.0);
    return static_cast<float> (0.7 * kick + 0.35 * snare + 0.12 * hat);
}

// A-minor chord of detuned sawtooths, slightly different per channel.
float chord (double seconds, int channel)
{
    constexpr double notes[] = { 110.0, 130.81, 164.81 };
    double sum = 0.0;
    for (const double note : notes)
    {
        // The lowest note is 110 Hz on channel 0 and 110.33 Hz on channel 1.
        const double frequency = note * (channel == 0 ? 1.0 : 1.003);
        const double phase = seconds * frequency;
        sum += 2.0 * (phase - std::floor (phase)) - 1.0;
    }
    return static_cast<float> (0.08 * sum);
}
} // namespace

juce::AudioBuffer<float> makeDemoLoop (double sampleRate, double bpm, double seconds)
{
    const auto length = static_cast<int> (std::ceil (seconds * sampleRate));
    juce::AudioBuffer<float> loop (2, length);
    juce::Random noise (2024);

    for (int i = 0; i < length; ++i)
    {
        const double time = i / sampleRate;
        // Taken once per sample, outside the channel loop, because each call draws new noise.
        const float drum = drums (time * bpm / 60.0, noise);
        for (int channel = 0; channel < 2; ++channel)
            loop.setSample (channel, i, drum + chord (time, channel));
    }
    return loop;
}
