#pragma once

#include "dsp/ChunkCapacity.h"
#include "dsp/SharedRamp.h"

#include <algorithm>
#include <array>

// Calls chunk (start, hostSamples) for consecutive pieces of a block of
// numSamples host samples, each raising to at most kChunkCapacity internal
// samples at the given internal rate factor.
template <typename ChunkFunction> void forEachChunk (int numSamples, int internalRateFactor, ChunkFunction&& chunk)
{
    // Most blocks are one chunk, found without a division.
    if (numSamples * internalRateFactor <= kChunkCapacity)
    {
        if (numSamples > 0)
            chunk (0, numSamples);
        return;
    }
    const int hostSamplesPerChunk = kChunkCapacity / internalRateFactor;
    for (int done = 0; done < numSamples;)
    {
        const int hostSamples = std::min (numSamples - done, hostSamplesPerChunk);
        chunk (done, hostSamples);
        done += hostSamples;
    }
}

// Working arrays of one audio call, preallocated with the processor so that
// the audio thread never allocates and never needs a large stack. Every stage
// writes the first n entries of its arrays before anything reads them.
struct BlockScratch
{
    using Array = std::array<float, kChunkCapacity>;

    std::array<Array, 2> lanes{};
    Array phases{};  // holds the free step rates until the clock turns them into phases
    Array cutoff1{}; // holds pattern output 1 until the routing turns it into Hz
    Array cutoff2{};
    Array envelope{};
    Array depth{}; // holds the input level for the meters once the routing has read the depth
    Array envelopeFactor{};
    Array patternLevel1{};
    Array patternLevel2{};
    // Every smoother's ramp: each step of a chunk writes the ramps it reads
    // (BlockDriver::processChunk).
    SharedRamps ramps;
};
