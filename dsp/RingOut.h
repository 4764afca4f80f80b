#pragma once

// How long the output takes to fall below -100 dBFS once the input stops, for
// hosts that stop processing silent tracks: the filter's slowest decay from a
// full-scale ring, after the feedback's glide to a new resonance has settled.
// Infinite at resonance 1, where the ladder self-oscillates.
//
// The ladder's slowest poles decay at 2 pi f (1 - resonance^(1/4)) per second
// at cutoff f, the DC blocker's state at 2 pi 8; the slower of the two counts.
// Cutoffs below kSlowestRingHz count as kSlowestRingHz: what rings slower is
// mostly taken by the DC blocker.
class RingOut
{
public:
    static constexpr float kSlowestRingHz = 8.0f;

    static double seconds (float resonance, float lowestCutoffHz) noexcept;
};
