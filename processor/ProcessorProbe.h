#pragma once

#include "processor/TalvorineAudioProcessor.h"

// The one way into a processor's stages from outside: tests read their state
// and put faults in it, the benchmark picks the filter's form, the tools
// measure the filter. The plug-in itself never uses it.
class ProcessorProbe
{
public:
    explicit ProcessorProbe (TalvorineAudioProcessor& probed) noexcept : processor (probed) {}

    StereoFilter& stereoFilter() const noexcept { return processor.stereoFilter; }
    EnvelopeFollower& envelopeFollower() const noexcept { return processor.envelopeFollower; }
    PatternModulator& patternModulator() const noexcept { return processor.patternModulator; }
    DcBlocker& dcBlocker() const noexcept { return processor.dcBlocker; }
    std::array<OnePoleFollower, TalvorineAudioProcessor::kNumMeters>& levelFollowers() const noexcept
    {
        return processor.levelFollowers;
    }
    std::array<std::atomic<float>, TalvorineAudioProcessor::kNumMeters>& meterReadings() const noexcept
    {
        return processor.meterReadings;
    }
    const StepPatternTable& patternTable() const noexcept { return processor.patternTable; }
    // The tempo last read from the host, kept for blocks without one.
    float& lastTempo() const noexcept { return processor.lastTempo; }
    float hostSampleRate() const noexcept { return processor.hostSampleRate; }
    int internalRateFactor() const noexcept { return processor.internalRateFactor; }

private:
    TalvorineAudioProcessor& processor;
};

inline ProcessorProbe probe (TalvorineAudioProcessor& processor) noexcept
{
    return ProcessorProbe (processor);
}
