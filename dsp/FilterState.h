#pragma once

#include "dsp/AntiAliasFilter.h"
#include "dsp/ParameterSmoother.h"

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kNumResponseWeights = 5;
inline constexpr std::size_t kNumLadderStages = 4;

using ResponseWeights = std::array<float, kNumResponseWeights>;

// The feedback at full resonance, where the ladder starts to sing on its own.
inline constexpr float kSelfOscillationFeedback = 4.0f;

// Mix weights of the ladder input and the four stage outputs for a colour
// (0 low-pass .. 0.5 band-pass .. 1 high-pass) and a slope item (0..3 for 6 to
// 24 dB/oct), interpolated in the response grid.
ResponseWeights computeResponseWeights (float colour, float slope) noexcept;

// Edges of the anti-alias filters of a filter prepared at rate (Hz): the
// pass band ends at 20000 Hz and the stop band starts at 22049 Hz at 44100.
float antiAliasPassEdge (float rate) noexcept;
float antiAliasStopEdge (float rate) noexcept;

// What one channel's filter carries from chunk to chunk, and the one place
// it is prepared, cleared and recovered. StereoFilter owns two and
// FilterEngine one; both forms of the chunk path (dsp/LadderKernel.h and
// dsp/StereoKernel.h) take it by reference.
struct FilterState
{
    // The feedback's glide writes into the first of the ramps and the
    // weights' into the next five; the chunk path reads them all.
    explicit FilterState (SharedRamps& ramps) noexcept;

    // Sets the rate and the ladder's own factor above it, prepares the
    // glides (which jump to their targets), designs the anti-alias filters
    // and clears the state. Allocates.
    void prepare (float rate);

    // Glides the feedback (0..kSelfOscillationFeedback) towards value.
    void setFeedback (float value) noexcept;
    // Glides the five response weights towards their values.
    void setResponseWeights (const ResponseWeights& values) noexcept;
    // Writes the feedback's and the weights' ramps for the next numSamples
    // input samples, which the chunk path then reads.
    void advanceSmoothers (int numSamples) noexcept;
    // Moves the glides on by numSamples without writing their ramps, for a
    // chunk the filter does not run.
    void skipSmoothers (int numSamples) noexcept;
    // Whether every glide is steady (ParameterSmoother::isSteady), so that
    // advancing them would only write the values they hold.
    bool glidesAreSteady() const noexcept
    {
        bool steady = feedback.isSteady();
        for (const auto& weight : weights)
            steady &= weight.isSteady();
        return steady;
    }

    // Clears the ladder and the anti-alias filters, ending any ringing tail;
    // the rate, the controls and their glides stay.
    void reset() noexcept;
    // Resets where any filter state is no longer finite.
    void recoverNonFiniteState() noexcept;

    // Whether every ladder and anti-alias state lies within level, so that
    // without input nothing louder can come out.
    bool isQuietWithin (float level) const noexcept;
    // Whether the feedback, where it is or where it glides, lets the ladder
    // sing on its own, so that even a faint state may grow.
    bool maySingAlone() const noexcept;

    // Ladder samples per input sample (2 below 88200 Hz, otherwise 1), and
    // the rate the ladder runs at.
    std::uint64_t ladderFactor = 1;
    float ladderRate = 44100.0f;
    float inverseLadderRate = 1.0f / 44100.0f;
    // Glides of the feedback and of the response mix's weights, which write
    // their ramps once per chunk before the kernels read them.
    ParameterSmoother feedback;
    std::array<ParameterSmoother, kNumResponseWeights> weights;
    std::array<float, kNumLadderStages> stages{};
    // Before the ladder: removes the images of zero stuffing. Without a
    // design (never prepared) it has no sections and passes nothing.
    AntiAliasFilter interpolator;
    // After the ladder: removes what would alias when every ladderFactor-th
    // sample is taken.
    AntiAliasFilter decimator;
};
