/*
 * Adds the time the feedback glide takes to settle to the time an exponential decay needs to fall
 * from kRingStart to kSilence, at whichever of two rates is slower.
 */
#include "dsp/RingOut.h"

#include "dsp/DcBlocker.h"
#include "dsp/OnePole.h"
#include "dsp/ParameterSmoother.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Two full-scale decays that add, down to -100 dBFS.
constexpr double kRingStart = 2.0;
constexpr double kSilence = 1.0e-5;
// Time constants a glide takes to settle.
constexpr double kGlideTimeConstants = 5.0;
} // namespace

double RingOut::seconds (float resonance, float lowestCutoffHz) noexcept
{
    const double damping = 1.0 - std::pow (std::clamp (static_cast<double> (resonance), 0.0, 1.0), 0.25);
    // Negated so that a NaN resonance gives infinity too, and no zero rate reaches the division.
    if (! (damping > 0.0))
        return std::numeric_limits<double>::infinity();

    const double ladderRate = kTwoPi * std::max (lowestCutoffHz, kSlowestRingHz) * damping;
    const double dcBlockerRate = kTwoPi * static_cast<double> (DcBlocker::kCutoffHz);
    const double glide = kGlideTimeConstants / (kTwoPi * static_cast<double> (ParameterSmoother::kCutoffHz));
    // ln (200000) is about 12.2: resonance 0.0625 at 8 Hz halves the rate to 25.1 per second, so
    // 0.49 s plus the glide.
    return glide + std::log (kRingStart / kSilence) / std::min (ladderRate, dcBlockerRate);
}
