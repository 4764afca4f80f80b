#pragma once

#include <array>
#include <cstddef>

// 101 values indexed by a 0..1 control times 100, read with linear
// interpolation. Values above 1 read the last entry.
using LookupTable = std::array<float, 101>;

// Inline and free of library calls: the routing reads three tables per sample.
inline float lookup (const LookupTable& table, float x) noexcept
{
    const float y = 100.0f * x;
    // floor (y) clamped to 0..100; for the non-negative bounded value the cast
    // is the floor. NaN reads entry 0.
    const float bounded = y >= 0.0f ? (y <= 100.0f ? y : 100.0f) : 0.0f;
    const int i = static_cast<int> (bounded);
    const int j = i < 100 ? i + 1 : 100;
    const float f = y - static_cast<float> (i);
    return f * table[static_cast<std::size_t> (j)] + (1.0f - f) * table[static_cast<std::size_t> (i)];
}

// lookup on every value in place, four at a time in the lanes of a Float4,
// with the same arithmetic and so the same results.
void lookupInPlace (const LookupTable& table, float* values, int numSamples) noexcept;

// Gains of the level controls: silence at 0, then 0.5 dB per step with unity
// at 0.68.
extern const LookupTable levelGainTable;
// Envelope time constants in seconds for ENV Speed.
extern const LookupTable envelopeTimeTable;
// Free-running pattern step rates in Hz for PTN Speed.
extern const LookupTable stepRateTable;
// Cutoff frequencies in Hz for the cutoff control.
extern const LookupTable cutoffTable;
