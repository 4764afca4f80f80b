#pragma once

#include "processor/TalvorineAudioProcessor.h"

// The one way into a processor's stages from outside: tests read their state
// and put faults in it, the benchmark picks the filter's form, the tools
// measure the filter. The plug-in itself never uses it.
class ProcessorProbe
{
public:
    explicit ProcessorProbe (TalvorineAudioProcessor& probed) noexcept : processor (probed) {}

    StereoFilter& stereoFilter() const noexcept { return processor.driver.stereoFilter; }
    EnvelopeFollower& envelopeFollower() const noexcept { return processor.driver.envelopeFollower; }
    PatternModulator& patternModulator() const noexcept { return processor.driver.patternModulator; }
    DcBlocker& dcBlocker() const noexcept { return processor.driver.outputDcBlocker; }
    std::array<OnePoleFollower, TalvorineAudioProcessor::kNumMeters>& levelFollowers() const noexcept
    {
        return processor.driver.levelFollowers;
    }
    std::array<std::atomic<float>, TalvorineAudioProcessor::kNumMeters>& meterReadings() const noexcept
    {
        return processor.driver.meterReadings;
    }
    const StepPatternTable& patternTable() const noexcept { return processor.driver.patternTable; }
    // The tempo last read from the host, kept for blocks without one.
    float& lastTempo() const noexcept { return processor.driver.lastTempo; }
    float hostSampleRate() const noexcept { return processor.driver.hostSampleRate; }
    int internalRateFactor() const noexcept { return processor.driver.internalRateFactor; }

private:
    TalvorineAudioProcessor& processor;
};

inline ProcessorProbe probe (TalvorineAudioProcessor& processor) noexcept
{
    return ProcessorProbe (processor);
}
