/*
 * Keeps a ring of at most kMaxRuns runs, each a start phase and the number of samples passed
 * before it, and computes a sample's phase from the run that holds it. begin must come first,
 * since lookups need at least one run.
 */
#include "dsp/SkippedClock.h"

#include "dsp/PatternModulator.h"

void SkippedClock::begin (double start, double increment) noexcept
{
    runs[0] = { 0, start };
    oldest = 0;
    count = 1;
    passed = 0;
    step = increment;
}

bool SkippedClock::restartAt (double start, std::int64_t window) noexcept
{
    // A run ends where the next begins; one that ends before the window is
    // no longer needed.
    while (count > 1 && run (1).passedBefore <= passed - window)
    {
        // Run 1 starts at or before the window, so run 0 reaches none of its samples.
        oldest = (oldest + 1) % kMaxRuns;
        --count;
    }
    if (count == kMaxRuns)
        return false;
    runs[static_cast<std::size_t> ((oldest + count) % kMaxRuns)] = { passed, start };
    ++count;
    return true;
}

double SkippedClock::phaseIn (const Run& r, std::int64_t sample) const noexcept
{
    // Multiplying from the run's start accumulates no rounding error: start 4, step 0.25 and
    // passedBefore 10 give 4.25 at sample 11.
    const double phase = r.start + static_cast<double> (sample - r.passedBefore) * step;
    return phase >= kPatternCycleSteps ? withinPatternCycle (phase) : phase;
}

double SkippedClock::phaseAt (std::int64_t sample) const noexcept
{
    int k = count - 1;
    while (k > 0 && run (k).passedBefore >= sample)
        --k;
    return phaseIn (run (k), sample);
}

void SkippedClock::phasesInto (std::int64_t first, int numSamples, float* phases) const noexcept
{
    // Samples ascend, so k only moves forward.
    int k = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const std::int64_t sample = first + i;
        while (k + 1 < count && run (k + 1).passedBefore < sample)
            ++k;
        phases[i] = static_cast<float> (phaseIn (run (k), sample));
    }
}
