// One block: the controls applied once, then every stage over chunks of at
// most kChunkCapacity internal samples.

#include "dsp/BlockDriver.h"

#include "dsp/LookupTable.h"
#include "dsp/ModulationRouting.h"
#include "dsp/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

namespace
{
using Snapshot = BlockDriver::Snapshot;
using Smoothed = BlockDriver::Smoothed;
using vashel::simd::Float4;
namespace id = ParameterIds;

constexpr float kMeterInputScale = 20.0f;
// How often, in internal samples, the pattern meters move while the driver
// rests deeply: about 12 ms at 44.1 kHz, under the editor's 33 ms.
constexpr int kRestingMeterSamples = 512;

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

// Input this faint (-160 dBFS) lies far below any audio interface's noise
// floor: the filter may sleep through it.
constexpr float kSilentLevel = 1.0e-8f;

// Every bit of every sample ORed together: zero for positive zeros alone,
// the sign bit alone for zeros of either sign. Sixteen lanes keep four
// registers apart, so that no OR waits for the one before.
std::uint32_t bitsOfAll (const float* const* channels, int start, int numSamples, int numChannels) noexcept
{
    constexpr int kLanes = 16;
    std::array<std::uint32_t, kLanes> lanes{};
    std::uint32_t bits = 0;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* samples = channels[c] + start;
        int i = 0;
        for (; i + kLanes <= numSamples; i += kLanes)
            for (int k = 0; k < kLanes; ++k)
            {
                std::uint32_t sample;
                std::memcpy (&sample, samples + i + k, sizeof (sample));
                lanes[static_cast<size_t> (k)] |= sample;
            }
        for (; i < numSamples; ++i)
        {
            std::uint32_t sample;
            std::memcpy (&sample, samples + i, sizeof (sample));
            bits |= sample;
        }
    }
    for (const auto lane : lanes)
        bits |= lane;
    return bits;
}

constexpr std::uint32_t kSignBit = 0x80000000u;

bool isSilent (const float* lane, int numSamples) noexcept
{
    // Sound shows at once, mostly in the first sample; silence is then read
    // in runs whose tests vectorise.
    if (numSamples > 0 && std::abs (lane[0]) > kSilentLevel)
        return false;
    constexpr int kRun = 64;
    for (int start = 0; start < numSamples; start += kRun)
    {
        int loud = 0;
        for (int i = start; i < std::min (numSamples, start + kRun); ++i)
            loud |= static_cast<int> (std::abs (lane[i]) > kSilentLevel);
        if (loud != 0)
            return false;
    }
    return true;
}

// The four level followers side by side in one register, one sample a
// step: the same one-pole steps and running sums of squares as one follower
// at a time.
class MeterRun
{
public:
    static constexpr size_t kMeters = BlockDriver::kNumMeters;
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

// Scales the lanes by a gain's glide. A steady gain writes no ramp: its value
// scales the lanes, which at unity it leaves alone.
void applyGain (ParameterSmoother& gain, std::initializer_list<float*> lanes, int numSamples)
{
    if (gain.isSteady())
    {
        const float value = gain.current();
        if (std::equal_to<float>() (value, 1.0f))
            return;
        for (float* lane : lanes)
            for (int i = 0; i < numSamples; ++i)
                lane[i] *= value;
        return;
    }
    gain.process (numSamples);
    const auto& ramp = gain.ramp();
    for (float* lane : lanes)
        for (int i = 0; i < numSamples; ++i)
            lane[i] *= ramp[static_cast<size_t> (i)];
}
// The ramp each control's glide writes into. The seven the routing reads
// have one each, so that a steady one finds its value there chunk after
// chunk while only the gains (each read alone) and the filter's glides
// write, and they glide rarely.
constexpr std::array<size_t, static_cast<size_t> (Smoothed::count)> kRampOfControl{
    0, // ptnSpeed
    1, // ptnEnvTo
    2, // envSens
    3, // modPtn
    4, // modEnv
    5, // frequency
    0, // inputGain
    0, // outputGain
    6, // driftScale
};

template <size_t... Control>
std::array<ParameterSmoother, sizeof...(Control)> smoothersOnRamps (SharedRamps& ramps,
                                                                    std::index_sequence<Control...>) noexcept
{
    static_assert (((kRampOfControl[Control] < kSharedRamps) && ...));
    return { ParameterSmoother (ramps[kRampOfControl[Control]])... };
}
} // namespace

std::array<ParameterSmoother, static_cast<size_t> (Smoothed::count)>
BlockDriver::smoothersOn (SharedRamps& ramps) noexcept
{
    return smoothersOnRamps (ramps, std::make_index_sequence<static_cast<size_t> (Smoothed::count)>());
}

void BlockDriver::processSmoothers (std::initializer_list<Smoothed> controls, int numSamples) noexcept
{
    for (const auto control : controls)
        writableSmoother (control).process (numSamples);
}

void BlockDriver::prepare (float hostRate) noexcept
{
    hostSampleRate = hostRate;
    internalRateFactor = static_cast<int> (std::ceil (kMinimumInternalRate / hostRate));
    const float rate = internalRate();

    for (auto& s : smoothers)
        s.prepare (rate);
    envelopeFollower.prepare (rate);
    patternModulator.prepare (rate);
    stereoFilter.prepare (rate);
    outputDcBlocker.prepare (rate);
    for (auto& follower : levelFollowers)
        follower.prepare (rate, kLevelFollowerHz);
    appliedControls = unappliedControls();
    asleep = false;
    chunkStepLength = 0;
}

void BlockDriver::reset() noexcept
{
    stereoFilter.reset();
    envelopeFollower.reset();
    outputDcBlocker.reset();
}

int BlockDriver::latencySamples() const noexcept
{
    return stereoFilter.ladderRateFactor() != 1 ? kOversampledLatency : 0;
}

float BlockDriver::internalRate() const noexcept
{
    return static_cast<float> (internalRateFactor) * hostSampleRate;
}

void BlockDriver::applyControls (const Snapshot& values)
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

    stereoFilter.setFeedback (kSelfOscillationFeedback * values[id::mainResonanceIndex]);
    stereoFilter.setResponseWeights (computeResponseWeights (values[id::toneColorIndex], values[id::toneSlopeIndex]));
}

void BlockDriver::process (float* const* channels, int numChannels, int numSamples, const Snapshot& values,
                           const HostTransport& transport) noexcept
{
    // Unchanged controls would set the same targets again. NaN never equals
    // itself, so a snapshot holding one always applies.
    int changed = 0;
    for (size_t i = 0; i < values.size(); ++i)
        changed |= static_cast<int> (! std::equal_to<float>() (values[i], appliedControls[i]));
    if (changed != 0)
    {
        applyControls (values);
        appliedControls = values;
    }
    updateTransport (transport, numSamples);

    const bool envelopeFlip = id::isOn (values[id::envFlipIndex]);
    const auto cutoffMode =
        id::isOn (values[id::harmonicIndex]) ? CutoffMode::patternMovesCutoff : CutoffMode::patternGatesLevel;
    filterRan = false;
    stagesRan = false;
    forEachChunk (numSamples, internalRateFactor,
                  [&] (int start, int hostSamples)
                  { processChunk (channels, start, hostSamples, numChannels, envelopeFlip, cutoffMode); });
    // A block rested deeply throughout left every state where it rests.
    if (stagesRan)
        recoverNonFiniteState();
}

void BlockDriver::recoverNonFiniteState() noexcept
{
    // A filter that slept through the block still holds the cleared state
    // it fell asleep with.
    if (filterRan)
        stereoFilter.recoverNonFiniteState();
    envelopeFollower.recoverNonFiniteState();
    patternModulator.recoverNonFiniteState();
    outputDcBlocker.recoverNonFiniteState();
    for (auto& follower : levelFollowers)
        follower.recoverNonFiniteState();
    for (auto& reading : meterReadings)
        if (! std::isfinite (reading.load (std::memory_order_relaxed)))
            reading.store (0.0f, std::memory_order_relaxed);
}

void BlockDriver::updateTransport (const HostTransport& transport, int numSamples)
{
    float tempo = 0.0f;
    TransportFollower::Reading reading;

    if (transport.hasPlayHead)
    {
        if (transport.hasPosition)
        {
            // A host that sends nonsense gets the same treatment as one that
            // sends nothing: no number, below zero, or too large for a float.
            const double bpm = transport.bpm;
            const bool usable = bpm >= 0.0 && bpm <= static_cast<double> (std::numeric_limits<float>::max());
            lastTempo = usable ? static_cast<float> (bpm) : 0.0f;
            reading.playing = transport.playing;
            reading.beats = transport.beats;
            reading.samples = transport.samples;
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
// Each step writes the ramps it reads just before it reads them, into the
// ramps the scratch shares among them (kRampOfControl).
void BlockDriver::processChunk (float* const* channels, int start, int hostSamples, int numChannels, bool envelopeFlip,
                                CutoffMode cutoffMode)
{
    const int n = hostSamples * internalRateFactor;
    auto& s = scratch;
    auto& lane0 = s.lanes[0];
    auto& lane1 = s.lanes[1];

    if (asleep && restDeeply (channels, start, hostSamples, numChannels, envelopeFlip))
        return;
    stagesRan = true;
    if (patternModulator.isSkipping())
        endDeepRest();

    raiseToInternalRate (channels, start, hostSamples, numChannels);
    // A sleeping filter wakes the moment input returns, or when its feedback
    // could make a state too faint to hear grow.
    const bool silent = isSilent (lane0.data(), n) && isSilent (lane1.data(), n);
    asleep = asleep && silent && ! stereoFilter.maySingAlone();

    sumLanes (s, s.envelope.data(), n);
    envelopeFollower.process (s.envelope.data(), n, envelopeFlip);

    processSmoothers ({ Smoothed::ptnSpeed, Smoothed::ptnEnvTo, Smoothed::envSens, Smoothed::modPtn, Smoothed::modEnv },
                      n);
    const auto ramp = [this] (Smoothed control) { return smoother (control).ramp().data(); };
    const ModulationRamps ramps{ ramp (Smoothed::ptnSpeed),  ramp (Smoothed::ptnEnvTo), ramp (Smoothed::envSens),
                                 ramp (Smoothed::modPtn),    ramp (Smoothed::modEnv),   ramp (Smoothed::frequency),
                                 ramp (Smoothed::driftScale) };
    // The step rates become the phases in place, and once the routing has
    // read the depth its array takes the input level.
    float* const stepRates = s.phases.data();
    float* const inputLevel = s.depth.data();
    computeModulationControls (s.envelope.data(), ramps, stepRates, s.depth.data(), s.envelopeFactor.data(), n);

    patternModulator.advance (stepRates, s.phases.data(), n);
    patternModulator.render (s.phases.data(), s.cutoff1.data(), s.cutoff2.data(), n);
    patternModulator.smoothOutputs (s.cutoff1.data(), s.cutoff2.data(), n);
    std::copy_n (s.cutoff1.begin(), n, s.patternLevel1.begin());
    std::copy_n (s.cutoff2.begin(), n, s.patternLevel2.begin());

    // A mono host hears the left lane alone; the right one, silent, still
    // runs through the stereo filter, which costs the same either way.
    const bool stereo = numChannels > 1;
    // Gating still reaches the input meter when the filter sleeps; cutoffs
    // only the filter reads. The glides run on either way.
    const bool patternMovesCutoff = cutoffMode == CutoffMode::patternMovesCutoff;
    processSmoothers ({ Smoothed::frequency, Smoothed::driftScale }, n);
    if (! (asleep && patternMovesCutoff))
        computeCutoffs (s.cutoff1.data(), s.cutoff2.data(), s.depth.data(), s.envelopeFactor.data(), lane0.data(),
                        lane1.data(), ramps, patternMovesCutoff, stereo, n);

    auto& inputGain = writableSmoother (Smoothed::inputGain);
    if (stereo)
        applyGain (inputGain, { lane0.data(), lane1.data() }, n);
    else
        applyGain (inputGain, { lane0.data() }, n);
    sumLanes (s, inputLevel, n);

    if (asleep)
        stereoFilter.playSilence (lane0.data(), lane1.data(), n);
    else
    {
        stereoFilter.process (lane0.data(), lane1.data(), s.cutoff1.data(), s.cutoff2.data(), n);
        filterRan = true;
        // What is left of the ring is below anything a listener hears;
        // clearing it lets the next silent chunks skip the filter.
        if (sleepAllowed && silent && stereoFilter.hasRungOut())
        {
            stereoFilter.reset();
            asleep = true;
        }
    }

    // The meters step in the DC blocker's loop: neither recursion waits for
    // the other, so each runs while the other waits.
    MeterRun meters (levelFollowers, { s.patternLevel1.data(), s.patternLevel2.data(), s.envelope.data(), inputLevel });
    const auto stepMeters = [&meters] (int i) { meters.step (static_cast<size_t> (i)); };
    auto& outputGain = writableSmoother (Smoothed::outputGain);
    if (asleep && outputDcBlocker.settleWithin (StereoFilter::kRungOutLevel))
    {
        // Silence passes the DC blocker and the output level unchanged; the
        // level's glide runs on.
        for (int i = 0; i < n; ++i)
            stepMeters (i);
        outputGain.skip (n);
    }
    else if (stereo)
    {
        outputDcBlocker.process (lane0.data(), lane1.data(), n, stepMeters);
        applyGain (outputGain, { lane0.data(), lane1.data() }, n);
    }
    else
    {
        outputDcBlocker.process (lane0.data(), n, stepMeters);
        applyGain (outputGain, { lane0.data() }, n);
    }

    lowerToHostRate (channels, start, hostSamples, numChannels);

    meters.finish (levelFollowers, meterReadings, n);
}

bool BlockDriver::restDeeply (float* const* channels, int start, int hostSamples, int numChannels, bool envelopeFlip)
{
    if (stereoFilter.maySingAlone())
        return false;
    const std::uint32_t inputBits = bitsOfAll (channels, start, hostSamples, numChannels);
    if ((inputBits & ~kSignBit) != 0)
        return false;
    // The step rate must hold still for the whole chunk, from its start.
    if (! smoother (Smoothed::ptnSpeed).isSteady() || ! smoother (Smoothed::ptnEnvTo).isSteady() ||
        ! smoother (Smoothed::envSens).isSteady())
        return false;

    // Resting already, the envelope, the DC blocker and the level meters
    // stay where they came to rest, and so does the step rate.
    const float resting = EnvelopeFollower::restingOutput (envelopeFlip);
    if (! patternModulator.isSkipping() || envelopeFlip != restingFlip)
    {
        if (! comesToRest (envelopeFlip))
            return false;
        restingFlip = envelopeFlip;
    }
    const int n = hostSamples * internalRateFactor;
    if (! patternModulator.skip (restingStepRate, n))
        return false;

    // The chunk reads no ramp: the glides move on without writing theirs.
    for (auto& control : smoothers)
        control.skip (n);
    envelopeFollower.reset();
    envelopeFollower.skipSilence (n);
    stereoFilter.passSilence (n);
    // Positive zeros in, positive zeros out: the block is already written.
    if (inputBits != 0)
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (channels[c] + start, hostSamples, 0.0f);

    // The pattern meters follow the pattern in steps of a few milliseconds,
    // more often than the editor looks, with the decay their followers would
    // have over each; the others rest.
    unshownSamples += n;
    if (unshownSamples >= kRestingMeterSamples)
    {
        const auto outputs = patternModulator.outputsAtClock();
        for (size_t m = 0; m < outputs.size(); ++m)
        {
            auto& follower = levelFollowers[m];
            follower.setState (onePoleStep (follower.state(), outputs[m], meterChunkStep (unshownSamples)));
            meterReadings[m].store (follower.state(), std::memory_order_relaxed);
        }
        unshownSamples = 0;
    }
    meterReadings[2].store (resting, std::memory_order_relaxed);
    meterReadings[3].store (0.0f, std::memory_order_relaxed);
    return true;
}

bool BlockDriver::comesToRest (bool envelopeFlip) noexcept
{
    // The routing from one sample, at the envelope where it stands and where
    // silence takes it: what it reads holds still. The other controls' glides
    // may move; only the filter and the levels read them.
    const auto held = [this] (Smoothed control) { return smoother (control).current(); };
    const std::array values{ held (Smoothed::ptnSpeed),  held (Smoothed::ptnEnvTo), held (Smoothed::envSens),
                             held (Smoothed::modPtn),    held (Smoothed::modEnv),   held (Smoothed::frequency),
                             held (Smoothed::driftScale) };
    const ModulationRamps ramps{ &values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6] };
    const auto route = [&ramps] (float envelope)
    {
        std::array<float, 3> controls{};
        computeModulationControls (&envelope, ramps, &controls[0], &controls[1], &controls[2], 1);
        return controls;
    };
    const float restingEnvelope = EnvelopeFollower::restingOutput (envelopeFlip);
    const auto controls = route (restingEnvelope);
    // An envelope whose last trace vanishes in the routing's rounding moves
    // nothing any more, so it may rest at zero.
    if (! std::equal_to<float>() (envelopeFollower.state(), 0.0f) &&
        route (envelopeFollower.output (envelopeFlip)) != controls)
        return false;
    if (! outputDcBlocker.settleWithin (StereoFilter::kRungOutLevel) || ! settleMeter (2, restingEnvelope) ||
        ! settleMeter (3, 0.0f))
        return false;
    restingStepRate = controls[0];
    return true;
}

float BlockDriver::meterChunkStep (int numSamples) noexcept
{
    if (numSamples != chunkStepLength)
    {
        chunkStepLength = numSamples;
        chunkStep = 1.0f - std::pow (1.0f - levelFollowers[0].coefficient(), static_cast<float> (numSamples));
    }
    return chunkStep;
}

bool BlockDriver::settleMeter (int meter, float x) noexcept
{
    // Within this of where its input holds it, a meter shows nothing else.
    auto& follower = levelFollowers[static_cast<size_t> (meter)];
    if (std::abs (follower.state() - x) > StereoFilter::kRungOutLevel)
        return false;
    follower.setState (x);
    return true;
}

void BlockDriver::endDeepRest()
{
    unshownSamples = 0;
    auto& s = scratch;
    const int last = patternModulator.rebuildOutputSmoothing (s.patternLevel1.data(), s.patternLevel2.data());
    for (size_t m = 0; m < 2; ++m)
    {
        auto& follower = levelFollowers[m];
        const float* levels = m == 0 ? s.patternLevel1.data() : s.patternLevel2.data();
        float state = follower.state();
        for (int i = 0; i < last; ++i)
            state = onePoleStep (state, levels[i], follower.coefficient());
        follower.setState (state);
    }
}

void BlockDriver::raiseToInternalRate (const float* const* channels, int start, int hostSamples,
                                       int numChannels) noexcept
{
    // Each host sample repeats internalRateFactor times; missing channels
    // are silent.
    const int factor = internalRateFactor;
    for (int c = 0; c < 2; ++c)
    {
        auto& lane = scratch.lanes[static_cast<size_t> (c)];
        if (c >= numChannels)
        {
            std::fill (lane.begin(), lane.begin() + hostSamples * factor, 0.0f);
            continue;
        }
        const float* input = channels[c] + start;
        if (factor == 1)
            for (int k = 0; k < hostSamples; ++k)
                lane[static_cast<size_t> (k)] = playableOrZero (input[k]);
        else
            for (int k = 0; k < hostSamples; ++k)
                std::fill_n (lane.begin() + k * factor, factor, playableOrZero (input[k]));
    }
}

void BlockDriver::lowerToHostRate (float* const* channels, int start, int hostSamples, int numChannels) noexcept
{
    // Every internalRateFactor-th sample, without a filter of its own. The
    // anti-alias filters work at the internal rate, so below 44.1 kHz what
    // the filter leaves above the host's Nyquist frequency folds back.
    const int factor = internalRateFactor;
    for (int c = 0; c < numChannels; ++c)
    {
        float* output = channels[c] + start;
        const auto& lane = scratch.lanes[static_cast<size_t> (c)];
        if (factor == 1)
            std::copy_n (lane.begin(), hostSamples, output);
        else
            for (int k = 0; k < hostSamples; ++k)
                output[k] = lane[static_cast<size_t> (k * factor)];
    }
}
