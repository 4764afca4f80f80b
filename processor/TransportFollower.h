#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

// Turns a host's play-head readings, block by block, into the song position
// at which the synced pattern starts each block, if any. Hosts differ: some
// give a position every block, some only when their transport changes, some
// round it (Ardour to 1/1920 of a beat), some repeat a stale one.
class TransportFollower
{
public:
    // Positions this close together are one place rounded two ways.
    static constexpr double kHostRoundingBeats = 1.0 / 960.0;

    struct Reading
    {
        bool playing = false;
        std::optional<double> beats;
        std::optional<std::int64_t> samples;
        double tempo = 0.0;
    };

    // The song position in beats for this block's first sample, or nothing
    // when the pattern should run on.
    std::optional<double> follow (const Reading& reading, int numSamples, double sampleRate) noexcept
    {
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        const double beatsPerSample = reading.tempo / 60.0 / sampleRate;
        const double hostBeats =
            reading.playing && reading.beats.has_value() && std::isfinite (*reading.beats) ? *reading.beats : kNone;

        // No position, or the one the host gave for the last block again:
        // nothing new to follow.
        const bool repeated = std::equal_to<>() (hostBeats, lastHostBeats) && lastBlockHadSamples;
        const bool follows = std::isfinite (hostBeats) && ! repeated;

        double start = expectedBeats;
        if (follows)
        {
            // Where the tempo has held since the song's start, the sample
            // position tells the place without the host's rounding; failing
            // that, a position within the rounding of where the last block
            // ended is where it ended, and anything else is a jump.
            const double fromSamples = reading.samples.has_value() && reading.tempo > 0.0
                                           ? static_cast<double> (*reading.samples) * beatsPerSample
                                           : kNone;
            if (std::abs (fromSamples - hostBeats) <= kHostRoundingBeats)
                start = fromSamples;
            else if (! (std::abs (hostBeats - expectedBeats) <= kHostRoundingBeats))
                start = hostBeats;
        }

        expectedBeats = reading.playing ? start + numSamples * beatsPerSample : kNone;
        lastHostBeats = hostBeats;
        lastBlockHadSamples = numSamples > 0;
        return follows ? std::optional<double> (start) : std::nullopt;
    }

private:
    double lastHostBeats = std::numeric_limits<double>::quiet_NaN();
    bool lastBlockHadSamples = false;
    // Where the last block ended while the host played.
    double expectedBeats = std::numeric_limits<double>::quiet_NaN();
};
