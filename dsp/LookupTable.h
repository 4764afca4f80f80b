#pragma once

#include <array>

// 101 values indexed by a 0..1 control times 100, read with linear
// interpolation. Values above 1 read the last entry.
using LookupTable = std::array<float, 101>;

float lookup (const LookupTable& table, float x) noexcept;

// Gains of the level controls: silence at 0, then 0.5 dB per step with unity
// at 0.68.
extern const LookupTable levelGainTable;
// Envelope time constants in seconds for ENV Speed.
extern const LookupTable envelopeTimeTable;
// Free-running pattern step rates in Hz for PTN Speed.
extern const LookupTable stepRateTable;
// Cutoff frequencies in Hz for the cutoff control.
extern const LookupTable cutoffTable;
