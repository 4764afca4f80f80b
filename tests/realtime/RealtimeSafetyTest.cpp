// The audio thread never allocates, frees or locks: every processBlock,
// processBlockBypassed and reset call runs inside an allocation watch while
// the controls, the transport, the block size and the channel count change
// around it.

#include "AllocationWatch.h"
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Moves every control to a random legal value, as automation would.
void moveEveryParameter (TalvorineAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

AllocationCounts runScenario (int numChannels, int blockSize, int blocks)
{
    TalvorineAudioProcessor processor;
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout ({ { layout }, { layout } });
    TestPlayHead playHead;
    playHead.bpm = 128.0;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (blockSize * 31 + numChannels);
    AllocationCounts total;

    for (int block = 0; block < blocks; ++block)
    {
        moveEveryParameter (processor, random);
        auto* sync = processor.valueTreeState().getParameter (ParameterIds::ptnSync);
        sync->setValueNotifyingHost (block % 3 == 0 ? 1.0f : 0.0f);
        playHead.playing = block % 5 < 2;
        playHead.beats += 0.37;
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // Hosts also bypass in runs of blocks and reset on stops and jumps;
        // every fourth block holds a non-finite sample.
        if (block % 4 == 3)
            buffer.setSample (0, blockSize / 2, std::numeric_limits<float>::quiet_NaN());
        const bool bypassed = block % 11 >= 8;
        const ScopedAllocationWatch watch;
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        if (block % 13 == 12)
            processor.reset();
        const auto counts = watch.counts();
        total.allocations += counts.allocations;
        total.deallocations += counts.deallocations;
        total.locks += counts.locks;
    }

    processor.setPlayHead (nullptr);
    return total;
}
} // namespace

TEST (RealtimeSafetyTest, TheWatchSeesAllocationsAndLocks)
{
    std::mutex mutex;
    const ScopedAllocationWatch watch;
    {
        std::vector<int> numbers (100);
        const std::lock_guard<std::mutex> lock (mutex);
        numbers[0] = 1;
    }
    const auto counts = watch.counts();
    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.deallocations, 1);
    EXPECT_GE (counts.locks, 1);
}

TEST (RealtimeSafetyTest, AudioCallsNeverAllocateOrLock)
{
    const int blockSizes[] = { 1, 7, 64, 512, 1000, 1024, 1025, 4096, 8192 };
    for (const int channels : { 1, 2 })
    {
        for (const int blockSize : blockSizes)
        {
            AllocationCounts counts;
            // A thread of its own, like a host's audio thread.
            std::thread audio ([&] { counts = runScenario (channels, blockSize, blockSize >= 4096 ? 12 : 40); });
            audio.join();

            std::printf ("channels %d, block %5d: %lld allocations, %lld frees, %lld locks\n", channels, blockSize,
                         static_cast<long long> (counts.allocations), static_cast<long long> (counts.deallocations),
                         static_cast<long long> (counts.locks));
            EXPECT_EQ (counts.allocations, 0) << channels << " channels, block " << blockSize;
            EXPECT_EQ (counts.deallocations, 0) << channels << " channels, block " << blockSize;
            EXPECT_EQ (counts.locks, 0) << channels << " channels, block " << blockSize;
        }
    }
}
