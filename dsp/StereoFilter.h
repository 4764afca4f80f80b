#pragma once

#include "dsp/FilterState.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The left and the right channel's filter, run side by side, one channel per
// register lane. The result equals FilterEngine::process on each channel but
// for the vector tanh's rounding. On x86 machines with AVX the same
// arithmetic runs in AVX encoding.
class StereoFilter
{
public:
    // A build of the stereo kernel.
    using Kernel = void (*) (FilterState&, FilterState&, float*, float*, const float*, const float*, int) noexcept;

    // Until prepared, plays silence. Both channels' glides always hold the
    // same values, so they write into the same ramps (FilterState).
    explicit StereoFilter (SharedRamps& ramps) noexcept;

    // Whether this machine can run the AVX form.
    static bool avxAvailable() noexcept;

    // Prepares both channels' states at the rate, together (FilterState::
    // prepare), and picks the kernel.
    void prepare (float rate);
    // The filter's SIMD form on x86: AVX where the processor has it (the
    // default), or, cleared, SSE2; the output is the same to the bit. Other
    // processors have one form (NEON on AArch64), and ignore this. Takes
    // effect at the next prepare.
    void setAvxAllowed (bool allowed) noexcept { avxAllowed = allowed; }

    // Glide targets of both channels.
    void setFeedback (float value) noexcept;
    void setResponseWeights (const ResponseWeights& values) noexcept;

    // Filters both channels in place; numSamples is at most kChunkCapacity.
    void process (float* leftSamples, float* rightSamples, const float* leftCutoffs, const float* rightCutoffs,
                  int numSamples) noexcept;
    // Clears both channels' ladders and anti-alias filters (FilterState::reset).
    void reset() noexcept;
    void recoverNonFiniteState() noexcept;

    // A ring this faint (-150 dBFS) has ended.
    static constexpr float kRungOutLevel = 3.1622777e-8f;
    // Whether, with no more input, the filter would stay below kRungOutLevel:
    // its states lie within it and the feedback cannot make them grow.
    bool hasRungOut() const noexcept;
    // Whether the feedback lets either channel sing on its own.
    bool maySingAlone() const noexcept;
    // What a cleared filter plays on silence, without running it: silence in
    // both channels, while the controls' glides move on as in process.
    void playSilence (float* leftSamples, float* rightSamples, int numSamples) noexcept;
    // The glides of playSilence alone, where nobody reads the silence.
    void passSilence (int numSamples) noexcept;

    // Ladder samples per input sample, the same for both channels.
    std::uint64_t ladderRateFactor() const noexcept { return states[0].ladderFactor; }
    // The left (0) or right (1) channel's state, to look at.
    const FilterState& state (std::size_t channel) const noexcept { return states[channel]; }
    // The one way to write a channel's state from outside: tests put a fault
    // (a non-finite ladder or anti-alias state) or a starting state into it.
    // The kernel runs both channels on one rate and one design, so what is
    // written here keeps the rate and the sections' count as prepared.
    FilterState& stateForTesting (std::size_t channel) noexcept { return states[channel]; }

private:
    // Writes both channels' glides for the next numSamples samples.
    void advanceGlides (int numSamples) noexcept;

    std::array<FilterState, 2> states;
    bool avxAllowed = true;
    Kernel kernel;
};
