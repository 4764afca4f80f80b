#pragma once

#include "dsp/FilterEngine.h"
#include "dsp/Simd.h"

#include <vector>

// Runs the left and the right engine side by side, one channel per register
// lane. The result equals FilterEngine::process on each engine but for the
// vector tanh's rounding. On x86 machines with AVX the same arithmetic runs
// in AVX encoding.
struct StereoFilter
{
    using Kernel = void (*) (FilterEngine&, FilterEngine&, float*, float*, const float*, const float*, int,
                             Double2*) noexcept;

    // Ready for engines in their construction state.
    StereoFilter();

    // Whether this machine can run the AVX form.
    static bool avxAvailable() noexcept;

    // Allocates the chunk buffer for engines prepared like this one and picks
    // the kernel.
    void prepare (const FilterEngine& engine);

    // Filters both channels in place; numSamples is at most kRampCapacity.
    void process (FilterEngine& left, FilterEngine& right, float* leftSamples, float* rightSamples,
                  const float* leftCutoffs, const float* rightCutoffs, int numSamples) noexcept;

    // Cleared by tests and benchmarks to run the SSE2 form on any machine.
    bool useAvx = true;
    Kernel kernel = nullptr;
    std::vector<Double2> chunkBuffer;
};
