#pragma once

#include <array>
#include <cstdint>

// Where a pattern clock that skipped its samples stood at each of them: runs
// of one step per sample, each from where it started, a restart at a host's
// position starting the next. It keeps the runs that a window of the latest
// samples still reaches into.
class SkippedClock
{
public:
    // Runs kept at most; a restart beyond them is refused.
    static constexpr int kMaxRuns = 64;

    // Nothing skipped yet; the clock at start, moving increment a sample.
    void begin (double start, double increment) noexcept;
    // The next sample moves on from start instead. Returns false, and keeps
    // everything, where the runs that the last window samples reach into
    // fill every place.
    bool restartAt (double start, std::int64_t window) noexcept;
    void pass (int numSamples) noexcept { passed += numSamples; }

    std::int64_t samplesPassed() const noexcept { return passed; }
    double increment() const noexcept { return step; }
    // The clock after skipped sample `sample` (1 is the first since begin),
    // where advance would have left it, within (-cycle, cycle) steps.
    double phaseAt (std::int64_t sample) const noexcept;
    // phaseAt for count samples from first on, narrowed to single precision
    // as advance writes them.
    void phasesInto (std::int64_t first, int count, float* phases) const noexcept;

private:
    struct Run
    {
        std::int64_t passedBefore;
        double start;
    };
    const Run& run (int k) const noexcept { return runs[static_cast<std::size_t> ((oldest + k) % kMaxRuns)]; }
    double phaseIn (const Run& r, std::int64_t sample) const noexcept;

    std::array<Run, kMaxRuns> runs{};
    int oldest = 0;
    int count = 0;
    std::int64_t passed = 0;
    double step = 0.0;
};
