/*
 * Runs one channel's filter over a chunk, keeping its state in filterState and leaving the
 * arithmetic to processReferenceChunk.
 */
#include "dsp/FilterEngine.h"

#include "dsp/LadderKernel.h"

void FilterEngine::prepare (float rate)
{
    filterState.prepare (rate);
    // Each input sample takes ladderFactor slots, so process never has to resize.
    chunkBuffer.resize (static_cast<size_t> (kChunkCapacity) * filterState.ladderFactor);
}

void FilterEngine::setFeedback (float value) noexcept
{
    filterState.setFeedback (value);
}

void FilterEngine::setResponseWeights (const ResponseWeights& values) noexcept
{
    filterState.setResponseWeights (values);
}

void FilterEngine::process (const float* input, float* output, const float* cutoffs, int numSamples) noexcept
{
    // Must come first: the chunk reads the ramps this produces.
    filterState.advanceSmoothers (numSamples);
    processReferenceChunk (filterState, input, output, cutoffs, numSamples, chunkBuffer.data());
}

void FilterEngine::reset() noexcept
{
    filterState.reset();
}
