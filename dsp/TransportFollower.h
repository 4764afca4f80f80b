#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

// Turns a host's play-head readings, block by block, into the song position
// at which the synced pattern starts each block, if any. Hosts differ: some
// give a position every block, some only when their transport changes, some
// round it (Ardour and JACK's transport to 1/1920 of a beat), some repeat a
// stale one. A position is followed to the sub-sample where the host gives it
// exactly; only a host seen rounding has it replaced by its sample count.
class TransportFollower
{
public:
    // Positions this close together are one place rounded two ways.
    static constexpr double kHostRoundingBeats = 1.0 / 960.0;
    // A sample count is a place rounded to a whole sample: a position within
    // this many samples of it is as exact as the count or more.
    static constexpr double kCountRoundingSamples = 1.0;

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
            // count tells the place exactly, to a whole sample.
            const double fromSamples = reading.samples.has_value() && reading.tempo > 0.0
                                           ? static_cast<double> (*reading.samples) * beatsPerSample
                                           : kNone;
            const double countGap = std::abs (fromSamples - hostBeats);
            const bool withinCount = countGap <= kCountRoundingSamples * beatsPerSample;
            const bool withinRounding = countGap <= kHostRoundingBeats;
            // Only a host that rounds its position strays from its own count
            // by more than a sample and less than its rounding.
            hostRounds = hostRounds || (withinRounding && ! withinCount);

            if (withinRounding && hostRounds)
                start = fromSamples;
            else if (withinCount)
                start = hostBeats;
            else if (! (std::abs (hostBeats - expectedBeats) <= kHostRoundingBeats))
                // Away from where the last block ended: a jump. Within the
                // rounding of it, where the tempo has changed, it runs on.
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
    // Whether the host has shown that it rounds its song position.
    bool hostRounds = false;
    // Where the last block ended while the host played.
    double expectedBeats = std::numeric_limits<double>::quiet_NaN();
};
