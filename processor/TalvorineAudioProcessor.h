#pragma once

#include "dsp/DcBlocker.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/LatencyDelay.h"
#include "dsp/OnePole.h"
#include "dsp/ParameterSmoother.h"
#include "dsp/PatternModulator.h"
#include "dsp/StereoFilter.h"
#include "processor/BlockScratch.h"
#include "processor/ParameterIds.h"
#include "processor/TransportFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>

class ProcessorProbe;

// The plug-in's processor. Every piece of signal state is a private member,
// built with the processor and prepared by prepareToPlay. The editor reads
// the parameters and the meters through named accessors; tests, benchmarks
// and tools look inside through ProcessorProbe (processor/ProcessorProbe.h).
class TalvorineAudioProcessor final : public juce::AudioProcessor
{
public:
    static constexpr int kNumMeters = 4;
    static constexpr float kLevelFollowerHz = 20.0f;
    // Samples of delay through the anti-alias filters below 88200 Hz.
    static constexpr int kOversampledLatency = 4;
    // Length of the crossfade that hides a switch into or out of bypass.
    static constexpr int kBypassFadeSamples = 256;

    // The controls that reach the signal path through the processor's own
    // smoothers, in the order of `smoothers`.
    enum class Smoothed
    {
        ptnSpeed,
        ptnEnvTo,
        envSens, // doubled: 0..2
        modPtn,
        modEnv,
        frequency,
        inputGain,
        outputGain,
        driftScale, // 1 - 0.2 * drift
        count
    };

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
    float getInternalRate() const noexcept;
    const ParameterSmoother& smoother (Smoothed control) const noexcept
    {
        return smoothers[static_cast<size_t> (control)];
    }

    // The parameters, for the editor and the preset tools.
    juce::AudioProcessorValueTreeState& valueTreeState() noexcept { return parameters; }
    // The latest reading of a meter (0 .. kNumMeters - 1), from any thread:
    // the two pattern outputs, the envelope and the input level.
    float meterReading (int meter) const noexcept
    {
        return meterReadings[static_cast<size_t> (meter)].load (std::memory_order_relaxed);
    }

private:
    friend class ProcessorProbe;

    juce::AudioProcessorValueTreeState parameters;
    EnvelopeFollower envelopeFollower;
    PatternModulator patternModulator;
    StereoFilter stereoFilter;
    DcBlocker dcBlocker;
    std::array<std::atomic<float>, kNumMeters> meterReadings{};
    std::array<OnePoleFollower, kNumMeters> levelFollowers;
    StepPatternTable patternTable = makeStepPatternTable();
    // Internal samples per host sample: the internal rate is at least 44100 Hz.
    int internalRateFactor = 1;
    float lastTempo = 0.0f;
    float hostSampleRate = 44100.0f;

    enum class BlockKind
    {
        none,
        active,
        bypassed
    };

    // The effect itself, in place, for both processBlock and the fade into
    // bypass.
    void runSignalPath (juce::AudioBuffer<float>& buffer);
    // Crossfades the first fadeLength samples of each channel from
    // fadeSource into what the buffer holds.
    void fadeFromSource (juce::AudioBuffer<float>& buffer, int channels, int fadeLength) noexcept;
    // Returns any stage whose state a fault made non-finite to its prepared
    // state, so that one bad block never silences the instance for good.
    void recoverNonFiniteState() noexcept;
    ParameterSmoother& writableSmoother (Smoothed control) noexcept { return smoothers[static_cast<size_t> (control)]; }
    // Sets the smoothers' targets, the envelope's speed, the pattern and the
    // filter from one reading of the parameters.
    void applyControls (const std::array<float, ParameterIds::count>& values);
    // Reads the host's tempo and position for the synced pattern.
    void updateTransport (int numSamples);
    // What the "MAIN Spectral" switch chooses: on, the pattern moves the
    // cutoff; off, it gates the level ahead of the filter.
    enum class CutoffMode
    {
        patternMovesCutoff,
        patternGatesLevel
    };
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int hostSamples, int channels, bool envelopeFlip,
                       CutoffMode cutoffMode);
    // Copies a chunk of host samples into the lanes at the internal rate.
    void raiseToInternalRate (const juce::AudioBuffer<float>& buffer, int start, int hostSamples,
                              int channels) noexcept;
    // Copies the lanes back into the host buffer at the host rate.
    void lowerToHostRate (juce::AudioBuffer<float>& buffer, int start, int hostSamples, int channels) noexcept;

    std::array<ParameterSmoother, static_cast<size_t> (Smoothed::count)> smoothers;
    // The tree's atomic values in host order, looked up once.
    std::array<std::atomic<float>*, ParameterIds::count> parameterValues{};
    // The parameter values the stages were last set from; no numbers until
    // the first block after preparing, so that one always sets them.
    std::array<float, ParameterIds::count> appliedControls = unappliedControls();
    static std::array<float, ParameterIds::count> unappliedControls() noexcept
    {
        std::array<float, ParameterIds::count> values;
        values.fill (std::numeric_limits<float>::quiet_NaN());
        return values;
    }
    TransportFollower transportFollower;
    BlockScratch scratch;
    std::array<LatencyDelay<kOversampledLatency>, 2> bypassDelays;
    // The other signal of a bypass crossfade: the delayed input when fading
    // in, the effect's output when fading out.
    std::array<std::array<float, kBypassFadeSamples>, 2> fadeSource{};
    BlockKind lastBlock = BlockKind::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvorineAudioProcessor)
};
