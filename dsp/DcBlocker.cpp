/*
 * Derives the low-pass coefficient from the cutoff and rate, and clears or repairs the lanes'
 * states.
 */
#include "dsp/DcBlocker.h"

#include "dsp/OnePole.h"

#include <cmath>

void DcBlocker::prepare (float newRate)
{
    step = onePoleCoefficient (kCutoffHz, newRate);
}

void DcBlocker::reset() noexcept
{
    states.fill (0.0f);
}

void DcBlocker::recoverNonFiniteState() noexcept
{
    for (auto& state : states)
        zeroIfNonFinite (state);
}
