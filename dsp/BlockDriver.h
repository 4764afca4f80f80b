#pragma once

#include "dsp/BlockScratch.h"
#include "dsp/DcBlocker.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/OnePole.h"
#include "dsp/ParameterSmoother.h"
#include "dsp/PatternModulator.h"
#include "dsp/StereoFilter.h"
#include "dsp/TransportFollower.h"
#include "processor/ParameterIds.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>

// What the host's play head told at the start of a block.
struct HostTransport
{
    bool hasPlayHead = false;
    // A position came through the play head; the rest holds only then.
    bool hasPosition = false;
    double bpm = 0.0;
    bool playing = false;
    std::optional<double> beats;
    std::optional<std::int64_t> samples;
};

// The whole signal path of one instance: every stage, the smoothers, the
// scratch, the transport follower and the meters. It takes plain channel
// pointers, a sample count, the 24 parameter values and the host's
// transport, and processes in place in chunks of at most kChunkCapacity
// internal samples. The caller sets flush-to-zero for denormals around
// process (the processor does, with juce::ScopedNoDenormals).
class BlockDriver
{
public:
    // The internal rate is the lowest whole multiple of the host rate that
    // reaches this.
    static constexpr float kMinimumInternalRate = 44100.0f;
    static constexpr int kNumMeters = 4;
    static constexpr float kLevelFollowerHz = 20.0f;
    // Samples of delay through the anti-alias filters below 88200 Hz.
    static constexpr int kOversampledLatency = 4;
    using Snapshot = std::array<float, ParameterIds::count>;

    // The controls that reach the signal path through the driver's own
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

    // Fixes the host rate and the internal rate (a whole multiple of it, at
    // least 44100 Hz), prepares every stage at the internal rate and has the
    // next block set every stage from its values.
    void prepare (float hostRate) noexcept;
    // Ends ringing tails: clears the filters, the envelope and the DC
    // blocker; glides and the pattern clock run on.
    void reset() noexcept;
    // numChannels (1 or 2) channels of numSamples host samples, in place.
    void process (float* const* channels, int numChannels, int numSamples, const Snapshot& values,
                  const HostTransport& transport) noexcept;

    // The filter's SIMD form (StereoFilter::setAvxAllowed), from the next
    // prepare on.
    void setAvxAllowed (bool allowed) noexcept { stereoFilter.setAvxAllowed (allowed); }
    // Whether the filter may sleep on silence (the default): once a chunk's
    // input is silent and the filter has rung out, it is cleared and stops
    // running until input returns or its feedback could make it sing on its
    // own. Cleared, the filter always runs, for comparing against.
    void setSleepAllowed (bool allowed) noexcept { sleepAllowed = allowed; }
    // Whether the filter slept through the last chunk.
    bool filterAsleep() const noexcept { return asleep; }
    // Whether the last chunk rested deeply: the filter asleep, the input
    // exact silence with the envelope, the DC blocker and the level meters
    // at rest on it, and the pattern's clock skipping, so that nothing ran
    // per sample.
    bool restingDeeply() const noexcept { return patternModulator.isSkipping(); }

    int latencySamples() const noexcept;
    float hostRate() const noexcept { return hostSampleRate; }
    // The internal rate: internalRateFactor times the host rate.
    float internalRate() const noexcept;
    const ParameterSmoother& smoother (Smoothed control) const noexcept
    {
        return smoothers[static_cast<size_t> (control)];
    }
    // The latest reading of a meter (0 .. kNumMeters - 1), from any thread:
    // the two pattern outputs, the envelope and the input level.
    float meterReading (int meter) const noexcept
    {
        return meterReadings[static_cast<size_t> (meter)].load (std::memory_order_relaxed);
    }
    // The tempo last read from the host, kept for blocks without one.
    float tempo() const noexcept { return lastTempo; }

    // Read-only views of the stages, for tests and tools that measure them.
    const StereoFilter& filter() const noexcept { return stereoFilter; }
    const EnvelopeFollower& envelope() const noexcept { return envelopeFollower; }
    const PatternModulator& pattern() const noexcept { return patternModulator; }
    const DcBlocker& dcBlocker() const noexcept { return outputDcBlocker; }
    const OnePoleFollower& levelFollower (int meter) const noexcept
    {
        return levelFollowers[static_cast<size_t> (meter)];
    }

    // The one way for a test to place state inside the driver: it hands over
    // the stages, and each stage's own setter (StereoFilter::stateForTesting,
    // EnvelopeFollower::setStateForTesting and so on) places a fault that the
    // end of the block must recover from, or a running state that preparing
    // must keep; writing over the shared ramps shows that no chunk reads what
    // an earlier one left there. The plug-in never calls it.
    struct StagesForTesting
    {
        StereoFilter& filter;
        EnvelopeFollower& envelope;
        PatternModulator& pattern;
        DcBlocker& dcBlocker;
        std::array<OnePoleFollower, kNumMeters>& levelFollowers;
        SharedRamps& ramps;
    };
    StagesForTesting stagesForTesting() noexcept
    {
        return { stereoFilter, envelopeFollower, patternModulator, outputDcBlocker, levelFollowers, scratch.ramps };
    }

private:
    // What the "MAIN Spectral" switch chooses: on, the pattern moves the
    // cutoff; off, it gates the level ahead of the filter.
    enum class CutoffMode
    {
        patternMovesCutoff,
        patternGatesLevel
    };

    // Sets the smoothers' targets, the envelope's speed, the pattern and the
    // filter from one reading of the parameters.
    void applyControls (const Snapshot& values);
    // Gives the pattern the host's tempo and the place it starts this block.
    void updateTransport (const HostTransport& transport, int numSamples);
    void processChunk (float* const* channels, int start, int hostSamples, int numChannels, bool envelopeFlip,
                       CutoffMode cutoffMode);
    // A chunk without per-sample work, where the filter sleeps and nothing
    // else moves but glides the chunk does not read and the pattern's clock.
    // Returns false, having moved nothing, where the chunk needs its work.
    bool restDeeply (float* const* channels, int start, int hostSamples, int numChannels, bool envelopeFlip);
    // Whether the envelope, the DC blocker and the level meters have come to
    // rest on silence, putting them there where what is left of them changes
    // nothing; finds the step rate they leave.
    bool comesToRest (bool envelopeFlip) noexcept;
    // One step of the pattern meters' followers over numSamples at once.
    float meterChunkStep (int numSamples) noexcept;
    // Puts meter m at x where it is within kRungOutLevel of it, which its
    // input x would take it to, and returns whether it is there.
    bool settleMeter (int meter, float x) noexcept;
    // After resting deeply: the pattern's output smoothing and its meters
    // rebuilt from the samples the clock skipped.
    void endDeepRest();
    // Copies a chunk of host samples into the lanes at the internal rate.
    void raiseToInternalRate (const float* const* channels, int start, int hostSamples, int numChannels) noexcept;
    // Copies the lanes back into the host's channels at the host rate.
    void lowerToHostRate (float* const* channels, int start, int hostSamples, int numChannels) noexcept;
    // Returns any stage whose state a fault made non-finite to its prepared
    // state, so that one bad block never silences the instance for good.
    void recoverNonFiniteState() noexcept;
    ParameterSmoother& writableSmoother (Smoothed control) noexcept { return smoothers[static_cast<size_t> (control)]; }
    // Writes the ramps of the controls for the next numSamples samples.
    void processSmoothers (std::initializer_list<Smoothed> controls, int numSamples) noexcept;
    static std::array<ParameterSmoother, static_cast<size_t> (Smoothed::count)>
    smoothersOn (SharedRamps& ramps) noexcept;
    static Snapshot unappliedControls() noexcept
    {
        Snapshot values;
        values.fill (std::numeric_limits<float>::quiet_NaN());
        return values;
    }

    // First, for the stages' glides to write into.
    BlockScratch scratch;
    EnvelopeFollower envelopeFollower{ scratch.ramps };
    PatternModulator patternModulator{ scratch.ramps };
    StereoFilter stereoFilter{ scratch.ramps };
    DcBlocker outputDcBlocker;
    std::array<std::atomic<float>, kNumMeters> meterReadings{};
    std::array<OnePoleFollower, kNumMeters> levelFollowers;
    StepPatternTable patternTable = makeStepPatternTable();
    std::array<ParameterSmoother, static_cast<size_t> (Smoothed::count)> smoothers = smoothersOn (scratch.ramps);
    // The values the stages were last set from; no numbers until the first
    // block after preparing, so that one always sets them.
    Snapshot appliedControls = unappliedControls();
    TransportFollower transportFollower;
    // Internal samples per host sample: the internal rate is at least 44100 Hz.
    int internalRateFactor = 1;
    bool sleepAllowed = true;
    bool asleep = false;
    // Whether the filter ran in any chunk of the block, and whether the
    // stages did (any chunk that did not rest deeply).
    bool filterRan = false;
    bool stagesRan = false;
    // The envelope flip and the pattern's free step rate of the deep rest.
    bool restingFlip = false;
    float restingStepRate = 0.0f;
    // Samples rested deeply since the pattern meters last moved.
    int unshownSamples = 0;
    // meterChunkStep for the last chunk length it was asked for.
    int chunkStepLength = 0;
    float chunkStep = 0.0f;
    float lastTempo = 0.0f;
    float hostSampleRate = 44100.0f;
};
