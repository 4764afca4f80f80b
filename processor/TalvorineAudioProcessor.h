#pragma once

#include "dsp/BlockDriver.h"
#include "dsp/LatencyDelay.h"
#include "processor/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>

// The plug-in's processor: what belongs to a JUCE processor (the parameters,
// the state, the buses, the latency, bypass and the host's play head). It
// hands every block, with one reading of the parameters and of the play
// head, to its BlockDriver, which holds the signal path. The editor reads
// the parameters and the meters through named accessors; what lies inside
// the signal path, tests and tools see on a BlockDriver of their own.
class TalvorineAudioProcessor final : public juce::AudioProcessor
{
public:
    static constexpr int kNumMeters = BlockDriver::kNumMeters;
    // Length of the crossfade that hides a switch into or out of bypass.
    static constexpr int kBypassFadeSamples = 256;

    using Smoothed = BlockDriver::Smoothed;

    TalvorineAudioProcessor();
    ~TalvorineAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // Ends ringing tails (hosts call it on stop, jumps and bypass): clears
    // the filters, the envelope and the DC blocker; parameters, glides and the
    // pattern clock run on.
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The input delayed by the reported latency, so that a bypassed track
    // stays in time with the others.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The internal rate: internalRateFactor times the host rate.
    float getInternalRate() const noexcept { return driver.internalRate(); }
    // The filter's SIMD form, for the renderer and the benchmark: AVX where
    // the machine has it, or SSE2; the same output to the bit. Takes effect
    // at the next prepareToPlay.
    void setAvxAllowed (bool allowed) noexcept { driver.setAvxAllowed (allowed); }
    const ParameterSmoother& smoother (Smoothed control) const noexcept { return driver.smoother (control); }

    // The parameters, for the editor and the preset tools.
    juce::AudioProcessorValueTreeState& valueTreeState() noexcept { return parameters; }
    // The latest reading of a meter (0 .. kNumMeters - 1), from any thread:
    // the two pattern outputs, the envelope and the input level.
    float meterReading (int meter) const noexcept { return driver.meterReading (meter); }

private:
    juce::AudioProcessorValueTreeState parameters;
    // The tree's atomic values in host order, looked up once.
    std::array<std::atomic<float>*, ParameterIds::count> parameterValues{};
    BlockDriver driver;

    enum class BlockKind
    {
        none,
        active,
        bypassed
    };

    // The effect itself, in place, for both processBlock and the fade into
    // bypass: one reading of the parameters and the play head for the driver.
    void runSignalPath (juce::AudioBuffer<float>& buffer);
    HostTransport readPlayHead() const;
    // Crossfades the first fadeLength samples of each channel from
    // fadeSource into what the buffer holds.
    void fadeFromSource (juce::AudioBuffer<float>& buffer, int channels, int fadeLength) noexcept;

    std::array<LatencyDelay<BlockDriver::kOversampledLatency>, 2> bypassDelays;
    // The other signal of a bypass crossfade: the delayed input when fading
    // in, the effect's output when fading out.
    std::array<std::array<float, kBypassFadeSamples>, 2> fadeSource{};
    BlockKind lastBlock = BlockKind::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvorineAudioProcessor)
};
