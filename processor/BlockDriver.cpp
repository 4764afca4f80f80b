// The audio callback: reads the controls once, then runs every stage over
// chunks of at most kChunkCapacity internal samples.

#include "dsp/LookupTable.h"
#include "dsp/ModulationRouting.h"
#include "dsp/Simd.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Snapshot = std::array<float, ParameterIds::count>;
using vashel::simd::Float4;
namespace id = ParameterIds;

constexpr float kMeterInputScale = 20.0f;

int itemOf (float choiceValue)
{
    return static_cast<int> (choiceValue);
}

void sumLanes (const BlockScratch& s, float* sum, int numSamples)
{
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        sum[i] = s.lanes[0][i] + s.lanes[1][i];
}

// The loudest host sample that is played (+36 dBFS). Anything beyond it, NaN
// and infinities included, can only come from an upstream fault and enters as
// silence, so that it leaves nothing behind in the filters.
constexpr float kLoudestInput = 64.0f;

float playableOrZero (float sample) noexcept
{
    return std::abs (sample) <= kLoudestInput ? sample : 0.0f;
}

// Mixes `from` into the first numSamples of `to` along a straight line, the
// last sample all `to`.
void crossfade (const float* from, float* to, int numSamples)
{
    const float step = 1.0f / static_cast<float> (numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const float share = static_cast<float> (i + 1) * step;
        to[i] = from[i] + (to[i] - from[i]) * share;
    }
}

// The four level followers side by side in one register, one sample a
// step: the same one-pole steps and running sums of squares as one follower
// at a time.
class MeterRun
{
public:
    static constexpr size_t kMeters = TalvorineAudioProcessor::kNumMeters;
    using Followers = std::array<OnePoleFollower, kMeters>;

    MeterRun (const Followers& followers, const std::array<const float*, kMeters>& meterSources) noexcept :
        sources (meterSources), state (perMeter ([&] (size_t m) { return followers[m].state(); })),
        coefficient (perMeter ([&] (size_t m) { return followers[m].coefficient(); })), first (state)
    {
    }

    void step (size_t i) noexcept
    {
        state = onePoleStep (state, perMeter ([&] (size_t m) { return sources[m][i]; }), coefficient);
        if (i == 0)
            first = state;
        sumOfSquares = sumOfSquares + state * state;
    }

    // Hands the followers their states back and publishes the readings of a
    // run over n samples: the pattern levels as they were first, the
    // envelope and the input as their root mean squares.
    void finish (Followers& followers, std::array<std::atomic<float>, kMeters>& readings, int n) const noexcept
    {
        for (size_t m = 0; m < kMeters; ++m)
            followers[m].setState (state.lane (static_cast<int> (m)));
        const auto rootMeanSquare = [&] (int m) { return std::sqrt (sumOfSquares.lane (m) / static_cast<float> (n)); };
        readings[0].store (first.lane (0), std::memory_order_relaxed);
        readings[1].store (first.lane (1), std::memory_order_relaxed);
        readings[2].store (rootMeanSquare (2), std::memory_order_relaxed);
        readings[3].store (kMeterInputScale * rootMeanSquare (3), std::memory_order_relaxed);
    }

private:
    template <typename PerMeter> static Float4 perMeter (PerMeter value) noexcept
    {
        return Float4::set (value (0), value (1), value (2), value (3));
    }

    std::array<const float*, kMeters> sources;
    Float4 state, coefficient, first;
    Float4 sumOfSquares = Float4::splat (0.0f);
};

void applyRamp (float* lane, const ParameterSmoother& smoother, int numSamples)
{
    const auto& ramp = smoother.ramp();
    // A steady ramp at unity changes nothing.
    if (smoother.isSteady() && juce::exactlyEqual (ramp[0], 1.0f))
        return;
    for (int i = 0; i < numSamples; ++i)
        lane[i] *= ramp[static_cast<size_t> (i)];
}
} // namespace

void TalvorineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int channels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    const int fadeLength = lastBlock == BlockKind::bypassed ? std::min (buffer.getNumSamples(), kBypassFadeSamples) : 0;
    for (int c = 0; c < channels; ++c)
    {
        const float* input = buffer.getReadPointer (c);
        auto& delay = bypassDelays[static_cast<size_t> (c)];
        if (fadeLength > 0)
        {
            // The bypassed sound this block would have had, to fade out of.
            auto& delayed = fadeSource[static_cast<size_t> (c)];
            std::copy_n (input, fadeLength, delayed.begin());
            auto delayFromHere = delay;
            delayFromHere.process (delayed.data(), fadeLength);
        }
        delay.push (input, buffer.getNumSamples());
    }

    runSignalPath (buffer);

    fadeFromSource (buffer, channels, fadeLength);
    lastBlock = BlockKind::active;
}

void TalvorineAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int channels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    const int fadeLength = lastBlock == BlockKind::active ? std::min (buffer.getNumSamples(), kBypassFadeSamples) : 0;
    if (fadeLength > 0)
    {
        // The effect's sound for the start of the block, to fade out of.
        std::array<float*, 2> wet{};
        for (int c = 0; c < channels; ++c)
        {
            wet[static_cast<size_t> (c)] = fadeSource[static_cast<size_t> (c)].data();
            std::copy_n (buffer.getReadPointer (c), fadeLength, wet[static_cast<size_t> (c)]);
        }
        juce::AudioBuffer<float> wetBuffer (wet.data(), channels, fadeLength);
        runSignalPath (wetBuffer);
    }

    for (int c = 0; c < channels; ++c)
        bypassDelays[static_cast<size_t> (c)].process (buffer.getWritePointer (c), buffer.getNumSamples());
    for (int c = channels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    fadeFromSource (buffer, channels, fadeLength);
    lastBlock = BlockKind::bypassed;
}

void TalvorineAudioProcessor::fadeFromSource (juce::AudioBuffer<float>& buffer, int channels, int fadeLength) noexcept
{
    for (int c = 0; c < channels && fadeLength > 0; ++c)
        crossfade (fadeSource[static_cast<size_t> (c)].data(), buffer.getWritePointer (c), fadeLength);
}

void TalvorineAudioProcessor::applyControls (const std::array<float, ParameterIds::count>& values)
{
    writableSmoother (Smoothed::ptnSpeed).setTarget (values[id::ptnSpeedIndex]);
    writableSmoother (Smoothed::ptnEnvTo).setTarget (values[id::ptnEnvToIndex]);
    writableSmoother (Smoothed::envSens).setTarget (kEnvSensScale * values[id::envSensIndex]);
    writableSmoother (Smoothed::modPtn).setTarget (values[id::modPtnIndex]);
    writableSmoother (Smoothed::modEnv).setTarget (values[id::modEnvIndex]);
    writableSmoother (Smoothed::frequency).setTarget (values[id::mainFrequencyIndex]);
    writableSmoother (Smoothed::inputGain).setTarget (lookup (levelGainTable, values[id::inputLevelIndex]));
    writableSmoother (Smoothed::outputGain).setTarget (lookup (levelGainTable, values[id::outputLevelIndex]));
    writableSmoother (Smoothed::driftScale).setTarget (1.0f - kMaxDriftDrop * values[id::driftIndex]);
    envelopeFollower.setSpeed (values[id::envSpeedIndex]);

    PatternSettings pattern;
    pattern.shape = itemOf (values[id::ptnShapeIndex]);
    pattern.pattern1 = itemOf (values[id::ptnPattern1Index]);
    pattern.pattern2 = itemOf (values[id::ptnPattern2Index]);
    pattern.shiftItem = itemOf (values[id::ptn2PhaseIndex]);
    pattern.flip1 = id::isOn (values[id::ptn1FlipIndex]);
    pattern.flip2 = id::isOn (values[id::ptn2FlipIndex]);
    pattern.width = values[id::ptnWidthIndex];
    pattern.sync = id::isOn (values[id::ptnSyncIndex]);
    pattern.syncSpeedItem = itemOf (values[id::ptnSyncSpeedIndex]);
    patternModulator.configure (pattern, patternTable);

    stereoFilter.setFeedback (4.0f * values[id::mainResonanceIndex]);
    stereoFilter.setResponseWeights (computeResponseWeights (values[id::toneColorIndex], values[id::toneSlopeIndex]));
}

void TalvorineAudioProcessor::runSignalPath (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;

    const int bufferChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    for (int channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), bufferChannels);
         ++channel)
        buffer.clear (channel, 0, numSamples);

    Snapshot values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterValues[i]->load (std::memory_order_relaxed);

    // Unchanged controls would set the same targets again.
    if (values != appliedControls)
    {
        applyControls (values);
        appliedControls = values;
    }
    updateTransport (numSamples);

    const int channels = std::min ({ getTotalNumInputChannels(), bufferChannels, 2 });
    const bool envelopeFlip = id::isOn (values[id::envFlipIndex]);
    const auto cutoffMode =
        id::isOn (values[id::harmonicIndex]) ? CutoffMode::patternMovesCutoff : CutoffMode::patternGatesLevel;
    forEachChunk (numSamples, internalRateFactor,
                  [&] (int start, int hostSamples)
                  { processChunk (buffer, start, hostSamples, channels, envelopeFlip, cutoffMode); });
    recoverNonFiniteState();
}

void TalvorineAudioProcessor::recoverNonFiniteState() noexcept
{
    stereoFilter.recoverNonFiniteState();
    envelopeFollower.recoverNonFiniteState();
    patternModulator.recoverNonFiniteState();
    dcBlocker.recoverNonFiniteState();
    for (auto& follower : levelFollowers)
        follower.recoverNonFiniteState();
    for (auto& reading : meterReadings)
        if (! std::isfinite (reading.load (std::memory_order_relaxed)))
            reading.store (0.0f, std::memory_order_relaxed);
}

void TalvorineAudioProcessor::updateTransport (int numSamples)
{
    float tempo = 0.0f;
    TransportFollower::Reading reading;

    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            // A host that sends nonsense gets the same treatment as one that
            // sends nothing: no number, below zero, or too large for a float.
            const double bpm = info->getBpm().orFallback (0.0);
            const bool usable = bpm >= 0.0 && bpm <= static_cast<double> (std::numeric_limits<float>::max());
            lastTempo = usable ? static_cast<float> (bpm) : 0.0f;
            reading.playing = info->getIsPlaying();
            if (const auto ppq = info->getPpqPosition())
                reading.beats = *ppq;
            if (const auto samples = info->getTimeInSamples())
                reading.samples = *samples;
        }
        tempo = lastTempo;
    }
    reading.tempo = static_cast<double> (tempo);

    const auto start = transportFollower.follow (reading, numSamples, static_cast<double> (hostSampleRate));
    patternModulator.setTransport (tempo, start.has_value(), start.value_or (0.0));
}

// One chunk, all in place in the scratch lanes at the internal rate:
//
//   host input --> raise to the internal rate --+--> envelope --> modulation controls
//                                               |                        |
//                                               |   pattern clock --> pattern outputs
//                                               |                        |
//                                               |            cutoffs (or level gates)
//                                               v                        |
//                                          input level --> stereo filter <-+
//                                                               |
//                  host output <-- lower to the host rate <-- DC blocker, output level
//
// and the meters follow the pattern outputs, the envelope and the input.
void TalvorineAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int hostSamples, int channels,
                                            bool envelopeFlip, CutoffMode cutoffMode)
{
    const int n = hostSamples * internalRateFactor;
    auto& s = scratch;
    auto& lane0 = s.lanes[0];
    auto& lane1 = s.lanes[1];

    for (auto& control : smoothers)
        control.process (n);

    raiseToInternalRate (buffer, start, hostSamples, channels);

    sumLanes (s, s.envelope.data(), n);
    envelopeFollower.process (s.envelope.data(), n, envelopeFlip);

    const auto ramp = [this] (Smoothed control) { return smoother (control).ramp().data(); };
    const ModulationRamps ramps{ ramp (Smoothed::ptnSpeed),  ramp (Smoothed::ptnEnvTo), ramp (Smoothed::envSens),
                                 ramp (Smoothed::modPtn),    ramp (Smoothed::modEnv),   ramp (Smoothed::frequency),
                                 ramp (Smoothed::driftScale) };
    computeModulationControls (s.envelope.data(), ramps, s.stepRates.data(), s.depth.data(), s.envelopeFactor.data(),
                               n);

    patternModulator.advance (s.stepRates.data(), s.phases.data(), n);
    patternModulator.render (s.phases.data(), s.cutoff1.data(), s.cutoff2.data(), n);
    patternModulator.smoothOutputs (s.cutoff1.data(), s.cutoff2.data(), n);
    std::copy_n (s.cutoff1.begin(), n, s.patternLevel1.begin());
    std::copy_n (s.cutoff2.begin(), n, s.patternLevel2.begin());

    // A mono host hears the left lane alone; the right one, silent, still
    // runs through the stereo filter, which costs the same either way.
    const bool stereo = channels > 1;
    computeCutoffs (s.cutoff1.data(), s.cutoff2.data(), s.depth.data(), s.envelopeFactor.data(), lane0.data(),
                    lane1.data(), ramps, cutoffMode == CutoffMode::patternMovesCutoff, stereo, n);

    applyRamp (lane0.data(), smoother (Smoothed::inputGain), n);
    if (stereo)
        applyRamp (lane1.data(), smoother (Smoothed::inputGain), n);
    sumLanes (s, s.inputLevel.data(), n);

    stereoFilter.process (lane0.data(), lane1.data(), s.cutoff1.data(), s.cutoff2.data(), n);

    // The meters step in the DC blocker's loop: neither recursion waits for
    // the other, so each runs while the other waits.
    MeterRun meters (levelFollowers,
                     { s.patternLevel1.data(), s.patternLevel2.data(), s.envelope.data(), s.inputLevel.data() });
    const auto stepMeters = [&meters] (int i) { meters.step (static_cast<size_t> (i)); };
    if (stereo)
    {
        dcBlocker.process (lane0.data(), lane1.data(), n, stepMeters);
        applyRamp (lane1.data(), smoother (Smoothed::outputGain), n);
    }
    else
        dcBlocker.process (lane0.data(), n, stepMeters);
    applyRamp (lane0.data(), smoother (Smoothed::outputGain), n);

    lowerToHostRate (buffer, start, hostSamples, channels);

    meters.finish (levelFollowers, meterReadings, n);
}

void TalvorineAudioProcessor::raiseToInternalRate (const juce::AudioBuffer<float>& buffer, int start, int hostSamples,
                                                   int channels) noexcept
{
    // Each host sample repeats internalRateFactor times; missing channels
    // are silent.
    const int factor = internalRateFactor;
    for (int c = 0; c < 2; ++c)
    {
        auto& lane = scratch.lanes[static_cast<size_t> (c)];
        if (c >= channels)
        {
            std::fill (lane.begin(), lane.begin() + hostSamples * factor, 0.0f);
            continue;
        }
        const float* input = buffer.getReadPointer (c, start);
        if (factor == 1)
            for (int k = 0; k < hostSamples; ++k)
                lane[static_cast<size_t> (k)] = playableOrZero (input[k]);
        else
            for (int k = 0; k < hostSamples; ++k)
                std::fill_n (lane.begin() + k * factor, factor, playableOrZero (input[k]));
    }
}

void TalvorineAudioProcessor::lowerToHostRate (juce::AudioBuffer<float>& buffer, int start, int hostSamples,
                                               int channels) noexcept
{
    // Every internalRateFactor-th sample: the filter has already removed
    // what would alias.
    const int factor = internalRateFactor;
    for (int c = 0; c < channels; ++c)
    {
        float* output = buffer.getWritePointer (c, start);
        const auto& lane = scratch.lanes[static_cast<size_t> (c)];
        if (factor == 1)
            std::copy_n (lane.begin(), hostSamples, output);
        else
            for (int k = 0; k < hostSamples; ++k)
                output[k] = lane[static_cast<size_t> (k * factor)];
    }
}
