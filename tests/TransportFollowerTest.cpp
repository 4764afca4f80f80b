#include "processor/TransportFollower.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr int kBlock = 512;
constexpr double kBlockBeats = kBlock * kTempo / 60.0 / kRate;
constexpr double kTick = 1.0 / 1920.0;
constexpr double kNothing = -1.0e9;

struct Block
{
    bool playing;
    double beats; // kNothing: no song position
    long samples; // below 0: no sample position
    int length;
    double expected; // kNothing: the pattern runs on
};

struct FollowerCase
{
    const char* name;
    std::vector<Block> blocks;
};
} // namespace

// Block by block, where the pattern starts, from what hosts of every kind
// report.
TEST (TransportFollowerTest, FollowsWhatHostsReport)
{
    const FollowerCase cases[] = {
        { "an exact host is followed every block",
          { { true, 4.0, -1, kBlock, 4.0 }, { true, 4.0 + kBlockBeats, -1, kBlock, 4.0 + kBlockBeats } } },
        { "a stopped transport gives nothing to follow",
          { { false, 4.0, 96000, kBlock, kNothing }, { false, 4.0, 96000, kBlock, kNothing } } },
        { "playing from where the transport stood starts there",
          { { false, 2.0, -1, kBlock, kNothing }, { true, 2.0, -1, kBlock, 2.0 } } },
        { "a repeated position runs on", { { true, 3.0, -1, kBlock, 3.0 }, { true, 3.0, -1, kBlock, kNothing } } },
        { "no song position runs on", { { true, kNothing, 0, kBlock, kNothing } } },
        { "a position rounded to ticks keeps the pace",
          { { true, 1.0, -1, kBlock, 1.0 },
            { true, 1.0 + kBlockBeats + 0.6 * kTick, -1, kBlock, 1.0 + kBlockBeats },
            { true, 1.0 + 2 * kBlockBeats - 0.6 * kTick, -1, kBlock, 1.0 + 2 * kBlockBeats } } },
        { "a jump is followed", { { true, 1.0, -1, kBlock, 1.0 }, { true, 9.5, -1, kBlock, 9.5 } } },
        { "a rounded position that the sample count confirms is exact",
          { { true, 41 * kTick, 512, kBlock, kBlockBeats } } },
        // Ardour's VST3 before an export: a latency pre-roll reported at a
        // rounded position and sample 0, then the song's start twice.
        { "a host's pre-roll settles on the exact song position",
          { { true, -41 * kTick, 0, 508, -41 * kTick },
            { true, 0.0, 0, 4, 0.0 },
            { true, 0.0, 0, kBlock, kNothing },
            { true, 41 * kTick, 512, kBlock, kBlockBeats } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransportFollower follower;
        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            SCOPED_TRACE ("block " + std::to_string (i));
            const auto& block = c.blocks[i];
            TransportFollower::Reading reading;
            reading.playing = block.playing;
            reading.tempo = kTempo;
            if (block.beats != kNothing)
                reading.beats = block.beats;
            if (block.samples >= 0)
                reading.samples = block.samples;
            const auto start = follower.follow (reading, block.length, kRate);
            if (block.expected == kNothing)
                EXPECT_FALSE (start.has_value());
            else
                EXPECT_NEAR (start.value_or (kNothing), block.expected, 1.0e-12);
        }
    }
}
