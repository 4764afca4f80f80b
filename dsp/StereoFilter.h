#pragma once

#include "dsp/FilterEngine.h"

#include <array>
#include <cstddef>

// The left and the right filter engine, run side by side, one channel per
// register lane. The result equals FilterEngine::process on each engine but
// for the vector tanh's rounding. On x86 machines with AVX the same
// arithmetic runs in AVX encoding.
class StereoFilter
{
public:
    // A build of the stereo kernel.
    using Kernel = void (*) (FilterState&, FilterState&, float*, float*, const float*, const float*, int) noexcept;

    // Ready for engines in their construction state.
    StereoFilter();

    // Whether this machine can run the AVX form.
    static bool avxAvailable() noexcept;

    // Prepares both engines at the rate and picks the kernel.
    void prepare (float rate);
    // The filter's SIMD form: AVX where the processor has it (the default),
    // or, cleared, SSE2 on any machine; the output is the same to the bit.
    // Takes effect at the next prepare.
    void setAvxAllowed (bool allowed) noexcept { avxAllowed = allowed; }

    // Glide targets of both engines.
    void setFeedback (float value) noexcept;
    void setResponseWeights (const ResponseWeights& values) noexcept;

    // Filters both channels in place; numSamples is at most kChunkCapacity.
    void process (float* leftSamples, float* rightSamples, const float* leftCutoffs, const float* rightCutoffs,
                  int numSamples) noexcept;
    void reset() noexcept;
    void recoverNonFiniteState() noexcept;

    // Ladder samples per input sample, as FilterEngine::ladderRateFactor.
    std::uint64_t ladderRateFactor() const noexcept { return engines[0].ladderRateFactor(); }
    // The left (0) or right (1) engine.
    const FilterEngine& engine (std::size_t channel) const noexcept { return engines[channel]; }
    // For tests that poke one engine's state or prepare it apart.
    FilterEngine& engineForTesting (std::size_t channel) noexcept { return engines[channel]; }
    // The left (0) or right (1) channel's state.
    const FilterState& state (std::size_t channel) const noexcept { return engines[channel].state; }
    // The one way for a test to place a state, a fault included, in a channel.
    FilterState& stateForTesting (std::size_t channel) noexcept { return engines[channel].state; }

private:
    std::array<FilterEngine, 2> engines;
    bool avxAllowed = true;
    Kernel kernel;
};
