#include "dsp/TransportFollower.h"

#include <gtest/gtest.h>

#include <cmath>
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
          { { true, 42 * kTick, 512, kBlock, kBlockBeats } } },
        // Once seen rounding, a host's position stays replaced by the count,
        // also where its rounding falls within a sample.
        { "a host seen rounding keeps to its count",
          { { true, 42 * kTick, 512, kBlock, kBlockBeats }, { true, 82 * kTick, 1024, kBlock, 2 * kBlockBeats } } },
        // A count is a place rounded to a whole sample; the host's position
        // is the finer one.
        { "a position within a sample of the count is exact",
          { { true, 41 * kTick, 512, kBlock, 41 * kTick },
            { true, 41 * kTick + kBlockBeats, 1024, kBlock, 41 * kTick + kBlockBeats } } },
        // Ardour's VST3 before an export: a latency pre-roll reported at a
        // rounded position and sample 0, then the song's start twice.
        { "a host's pre-roll settles on the exact song position",
          { { true, -41 * kTick, 0, 508, -41 * kTick },
            { true, 0.0, 0, 4, 0.0 },
            { true, 0.0, 0, kBlock, kNothing },
            { true, 42 * kTick, 512, kBlock, kBlockBeats } } },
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

namespace
{
// How a simulated host reports its place.
enum class HostKind
{
    exactCountRounded,   // exact position, sample count rounded to the nearest
    exactCountTruncated, // exact position, sample count truncated
    ticks,               // position rounded to 1/1920 beat, exact sample count
};

struct SessionCase
{
    const char* name;
    HostKind host;
    double rate, tempo, startBeats;
    int block, blocks;
    // At this block the tempo changes to newTempo (0: never) ...
    int tempoChangeBlock;
    double newTempo;
    // ... and at this one the host locates by locateBeats (0: never).
    int locateBlock;
    double locateBeats;
};
} // namespace

// A whole session block by block: exact hosts are followed to the sub-sample
// however large their blocks and however far into the song, rounding hosts
// by their count while the tempo holds and at their own pace after a tempo
// change; the pattern never departs from the true place.
TEST (TransportFollowerTest, FollowsTheTruePlaceThroughASession)
{
    const SessionCase cases[] = {
        { "exact host, fractional start, large blocks", HostKind::exactCountRounded, 44100.0, 97.0, 3.3, 4096, 40, 0,
          0.0, 0, 0.0 },
        { "exact host, truncated count", HostKind::exactCountTruncated, 44100.0, 97.0, 3.3, 4096, 40, 0, 0.0, 0, 0.0 },
        { "exact host far into the song", HostKind::exactCountRounded, 48000.0, 133.0, 131072.37, 4096, 40, 0, 0.0, 0,
          0.0 },
        { "exact host from a pre-roll before 0", HostKind::exactCountRounded, 44100.0, 120.0, -1.5, 512, 40, 0, 0.0, 0,
          0.0 },
        { "exact host, tempo change mid-song", HostKind::exactCountRounded, 44100.0, 120.0, 2.7, 512, 60, 20, 97.0, 0,
          0.0 },
        { "exact host, locate", HostKind::exactCountRounded, 96000.0, 120.0, 0.0, 333, 60, 0, 0.0, 30, 17.123 },
        { "host rounding to ticks", HostKind::ticks, 48000.0, 120.0, 2.0001, 512, 60, 0, 0.0, 0, 0.0 },
        { "host rounding to ticks, large blocks far into the song", HostKind::ticks, 44100.0, 97.0, 131072.0001, 4096,
          40, 0, 0.0, 0, 0.0 },
        { "host rounding to ticks, tempo change mid-song", HostKind::ticks, 48000.0, 120.0, 2.0001, 512, 60, 20, 133.0,
          0, 0.0 },
        { "host rounding to ticks, locate", HostKind::ticks, 48000.0, 120.0, 2.0001, 512, 60, 0, 0.0, 30, -3.21 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransportFollower follower;
        double tempo = c.tempo;
        double beats = c.startBeats;
        // The song position of sample 0, as the count reads it at this tempo.
        double originBeats = 0.0;
        std::int64_t samples = std::llround (c.startBeats / (tempo / 60.0 / c.rate));
        double pace = 0.0;
        bool roundingSeen = false;
        for (int b = 0; b < c.blocks; ++b)
        {
            SCOPED_TRACE ("block " + std::to_string (b));
            if (b == c.tempoChangeBlock && c.tempoChangeBlock > 0)
            {
                tempo = c.newTempo;
                originBeats = beats - static_cast<double> (samples) * tempo / 60.0 / c.rate;
            }
            if (b == c.locateBlock && c.locateBlock > 0)
            {
                beats += c.locateBeats;
                samples = std::llround ((beats - originBeats) / (tempo / 60.0 / c.rate));
            }
            const double beatsPerSample = tempo / 60.0 / c.rate;
            // What the host plays from: the exact place for an exact host, the
            // sample count's place for one that counts in whole samples.
            const double truth =
                c.host == HostKind::ticks ? originBeats + static_cast<double> (samples) * beatsPerSample : beats;

            TransportFollower::Reading reading;
            reading.playing = true;
            reading.tempo = tempo;
            switch (c.host)
            {
            case HostKind::exactCountRounded:
                reading.beats = beats;
                reading.samples = std::llround ((beats - originBeats) / beatsPerSample);
                break;
            case HostKind::exactCountTruncated:
                reading.beats = beats;
                reading.samples = static_cast<std::int64_t> (std::floor ((beats - originBeats) / beatsPerSample));
                break;
            case HostKind::ticks:
                reading.beats = std::round (truth * 1920.0) / 1920.0;
                reading.samples = samples;
                break;
            }

            // A rounding host cannot be told from an exact one until its
            // position strays from its count by more than a sample.
            const double countGap = std::abs (*reading.beats - static_cast<double> (*reading.samples) * beatsPerSample);
            roundingSeen = roundingSeen || (c.host == HostKind::ticks && countGap > beatsPerSample &&
                                            countGap <= TransportFollower::kHostRoundingBeats);

            const auto start = follower.follow (reading, c.block, c.rate);
            const double place = start.value_or (pace);
            EXPECT_NEAR (place, truth, c.host == HostKind::ticks && ! roundingSeen ? beatsPerSample : 1.0e-9);

            pace = place + c.block * beatsPerSample;
            samples += c.block;
            beats = c.host == HostKind::ticks ? originBeats + static_cast<double> (samples) * beatsPerSample
                                              : beats + c.block * beatsPerSample;
        }
    }
}
