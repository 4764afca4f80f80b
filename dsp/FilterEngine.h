#pragma once

#include "dsp/FilterState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using ResponseWeights = std::array<float, kNumResponseWeights>;

// Mix weights of the ladder input and the four stage outputs for a colour
// (0 low-pass .. 0.5 band-pass .. 1 high-pass) and a slope item (0..3 for 6 to
// 24 dB/oct), interpolated in the response grid.
ResponseWeights computeResponseWeights (float colour, float slope) noexcept;

// Edges of the anti-alias filters of an engine prepared at rate (Hz): the
// pass band ends at 20000 Hz and the stop band starts at 22049 Hz at 44100.
float antiAliasPassEdge (float rate) noexcept;
float antiAliasStopEdge (float rate) noexcept;

// One channel's four-stage resonant ladder with its five-weight response mix,
// run oversampled between two elliptic anti-alias filters.
class FilterEngine
{
public:
    // Sets the rate and the ladder's own factor above it, designs the
    // anti-alias filters, allocates the chunk buffer and clears the state;
    // the controls jump to their targets.
    void prepare (float rate);

    // Glides the feedback (0..4) towards value.
    void setFeedback (float value) noexcept;
    // Glides the five response weights towards their values.
    void setResponseWeights (const ResponseWeights& values) noexcept;
    // Puts the feedback and the weights at these values without a glide.
    void jumpControls (float feedbackValue, const ResponseWeights& values) noexcept;

    // Filters numSamples (at most kChunkCapacity) samples with one cutoff in
    // Hz per sample. input and output may be the same array. This is the
    // reference form of the signal path, with the library tanh; StereoFilter
    // runs two engines at once.
    void process (const float* input, float* output, const float* cutoffs, int numSamples) noexcept;
    // Steps the feedback and weight glides once per input sample.
    void advanceSmoothers (int numSamples) noexcept;
    // Clears the ladder and the anti-alias filters, ending any ringing tail;
    // the rate, the controls and their glides stay.
    void reset() noexcept;
    // Resets where any filter state is no longer finite.
    void recoverNonFiniteState() noexcept;

    // Ladder samples per input sample: 2 below 88200 Hz, otherwise 1.
    std::uint64_t ladderRateFactor() const noexcept { return state.ladderFactor; }
    float oversampledRate() const noexcept { return state.ladderRate; }
    float inverseOversampledRate() const noexcept { return state.inverseLadderRate; }
    const ParameterSmoother& feedback() const noexcept { return state.feedback; }
    const std::array<float, kNumLadderStages>& stageStates() const noexcept { return state.stages; }
    const AntiAliasFilter& interpolationFilter() const noexcept { return state.interpolator; }
    const AntiAliasFilter& decimationFilter() const noexcept { return state.decimator; }

    // Let tests put a state where they want it, a fault included.
    void setStageStatesForTesting (const std::array<float, kNumLadderStages>& states) noexcept
    {
        state.stages = states;
    }
    AntiAliasFilter& interpolationFilterForTesting() noexcept { return state.interpolator; }
    AntiAliasFilter& decimationFilterForTesting() noexcept { return state.decimator; }

private:
    // Runs two engines' states through the stereo kernel.
    friend class StereoFilter;

    FilterState state;
    // One chunk at the oversampled rate, rewritten in place by each stage.
    std::vector<double> chunkBuffer = std::vector<double> (kChunkCapacity);
};
