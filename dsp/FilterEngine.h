#pragma once

#include "dsp/ChunkCapacity.h"
#include "dsp/FilterState.h"

#include <memory>
#include <vector>

// One channel's four-stage resonant ladder with its five-weight response mix,
// run oversampled between two elliptic anti-alias filters: the reference form
// of the signal path (processReferenceChunk, dsp/LadderKernel.h), with the
// library tanh, against which the stereo kernel that StereoFilter runs is
// measured.
class FilterEngine
{
public:
    // Prepares the state at the rate (FilterState::prepare: the controls jump
    // to their targets, the state is cleared) and allocates the chunk buffer.
    void prepare (float rate);

    // Glides the feedback (0..4) towards value.
    void setFeedback (float value) noexcept;
    // Glides the five response weights towards their values.
    void setResponseWeights (const ResponseWeights& values) noexcept;

    // Filters numSamples (at most kChunkCapacity) samples with one cutoff in
    // Hz per sample. input and output may be the same array.
    void process (const float* input, float* output, const float* cutoffs, int numSamples) noexcept;
    // Clears the ladder and the anti-alias filters, ending any ringing tail;
    // the rate, the controls and their glides stay.
    void reset() noexcept;

    const FilterState& state() const noexcept { return filterState; }
    // Where a test puts the state where it wants it, a fault included.
    FilterState& stateForTesting() noexcept { return filterState; }

private:
    // On the heap, so that a moved engine's glides still find their ramps.
    std::unique_ptr<SharedRamps> ramps = std::make_unique<SharedRamps>();
    FilterState filterState{ *ramps };
    // One chunk at the oversampled rate, rewritten in place by each stage.
    std::vector<double> chunkBuffer = std::vector<double> (kChunkCapacity);
};
