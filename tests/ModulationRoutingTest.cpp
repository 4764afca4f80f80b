/*
 * Checks how envelope and pattern values become a step rate, a pattern depth, an envelope factor,
 * two filter cutoffs and two lane levels. The shared helper holds every control constant, runs
 * computeModulationControls first and hands its depth and factor to computeCutoffs, so the second
 * call depends on the first. The tests compare the results with known numbers, with each other in
 * mono and stereo, and with the bound that lowestCutoff promises.
 */
#include "dsp/ModulationRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

namespace
{
// Constant control values, as settled smoothers would give them.
struct Controls
{
    // The test cases fill these fields by position, so a new order would silently change what each
    // case sets. Cases written as {} take the defaults given here.
    float ptnSpeed = 0.66f, ptnEnvTo = 0.5f, envSens = 0.0f, modPtn = 0.75f, modEnv = 0.25f, frequency = 0.5f,
          drift = 0.0f;
};

struct Result
{
    float stepRate, depth, envelopeFactor, cutoff1, cutoff2, lane0, lane1;
};

// Runs both routing stages on blocks of equal values and returns the last sample of each output.
// The lanes go in at 1, so what comes back in lane0 and lane1 is the gain that was applied to
// them.
Result route (const Controls& c, float envelope, float pattern1, float pattern2, bool harmonic,
              bool rightLaneHeard = true)
{
    constexpr int n = 4;
    const auto filled = [] (float v)
    {
        std::array<float, n> a;
        a.fill (v);
        return a;
    };
    // The ramps carry scaled values, not the raw controls: envelope sensitivity is doubled and
    // drift becomes a factor. Drift 1 gives 1 - 0.2 = 0.8, which is how 3077.861 Hz turns into
    // 2462.289 Hz on the left.
    const auto sp = filled (c.ptnSpeed), et = filled (c.ptnEnvTo), es = filled (2.0f * c.envSens),
               mp = filled (c.modPtn), me = filled (c.modEnv), fq = filled (c.frequency),
               dr = filled (1.0f - 0.2f * c.drift), e = filled (envelope);
    // Filled by position with pointers into the local arrays above, which stay alive until both
    // calls below have returned.
    const ModulationRamps ramps{ sp.data(), et.data(), es.data(), mp.data(), me.data(), fq.data(), dr.data() };

    std::array<float, n> rates, depth, factor;
    computeModulationControls (e.data(), ramps, rates.data(), depth.data(), factor.data(), n);

    // io1 and io2 go in as pattern outputs and are overwritten with cutoffs in Hz, so the pattern
    // values are gone after the call.
    auto io1 = filled (pattern1), io2 = filled (pattern2), lane0 = filled (1.0f), lane1 = filled (1.0f);
    computeCutoffs (io1.data(), io2.data(), depth.data(), factor.data(), lane0.data(), lane1.data(), ramps, harmonic,
                    rightLaneHeard, n);
    // Index 3 is the last of the n = 4 samples; the two have to change together.
    return { rates[3], depth[3], factor[3], io1[3], io2[3], lane0[3], lane1[3] };
}
} // namespace

TEST (ModulationRoutingTest, EdgeCases)
{
    const struct
    {
        const char* name;
        Controls controls;
        float envelope, pattern1, pattern2;
        bool harmonic;
        // Read in the order step rate, depth, envelope factor, left and right cutoff, left and
        // right lane. With frequency 0.5 and nothing else moving it, the cutoff is 3077.861 Hz, so
        // the other rows with that frequency show their effect against this number.
        Result expected;
    } cases[] = {
        { "neutral: the main frequency alone",
          { 0.66f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f },
          0.3f,
          0.1f,
          0.9f,
          true,
          { 6.581f, 0.0f, 1.0f, 3077.861f, 3077.861f, 1.0f, 1.0f } },
        { "drift lowers the left cutoff by a fifth",
          { 0.66f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f },
          0.3f,
          0.1f,
          0.9f,
          true,
          { 6.581f, 0.0f, 1.0f, 2462.289f, 3077.861f, 1.0f, 1.0f } },
        { "full pattern depth, silent step closes the filter",
          { 0.66f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f },
          0.0f,
          0.0f,
          1.0f,
          true,
          { 6.581f, 1.0f, 1.0f, 0.0f, 3077.861f, 1.0f, 1.0f } },
        { "spectral off: the pattern gates the lanes",
          { 0.66f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f },
          0.0f,
          0.0f,
          0.5f,
          false,
          { 6.581f, 1.0f, 1.0f, 3077.861f, 3077.861f, 0.0f, 0.5f } },
        { "envelope pull with silence closes the filter",
          { 0.66f, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f },
          0.0f,
          1.0f,
          1.0f,
          true,
          { 6.581f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f } },
        { "flipped envelope of silence leaves the cutoff alone",
          { 0.66f, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f },
          1.0f,
          1.0f,
          1.0f,
          true,
          { 6.581f, 0.0f, 1.0f, 3077.861f, 3077.861f, 1.0f, 1.0f } },
        { "envelope overshoot is limited to the top of the range",
          { 0.66f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f },
          1.002374f,
          1.0f,
          1.0f,
          true,
          { 6.581f, 0.0f, 1.002374f, 20000.0f, 20000.0f, 1.0f, 1.0f } },
        { "full sensitivity to speed reaches 20 Hz",
          { 0.66f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f },
          1.0f,
          1.0f,
          1.0f,
          true,
          { 20.0f, 0.0f, 1.0f, 3077.861f, 3077.861f, 1.0f, 1.0f } },
        { "envelope to depth saturates the depth",
          { 0.66f, 1.0f, 0.5f, 0.3f, 0.0f, 0.5f, 0.0f },
          1.002374f,
          1.0f,
          1.0f,
          true,
          { 6.581f, 1.0f, 1.0f, 3077.861f, 3077.861f, 1.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = route (c.controls, c.envelope, c.pattern1, c.pattern2, c.harmonic);
        // The tolerances follow the size of the values: cutoffs run into thousands of Hz and are
        // listed to three decimals, while depth, factor and lane gains lie around 0 to 1.
        EXPECT_NEAR (r.stepRate, c.expected.stepRate, 1.0e-3f);
        EXPECT_NEAR (r.depth, c.expected.depth, 1.0e-6f);
        EXPECT_NEAR (r.envelopeFactor, c.expected.envelopeFactor, 1.0e-6f);
        EXPECT_NEAR (r.cutoff1, c.expected.cutoff1, 1.0e-2f);
        EXPECT_NEAR (r.cutoff2, c.expected.cutoff2, 1.0e-2f);
        EXPECT_NEAR (r.lane0, c.expected.lane0, 1.0e-6f);
        EXPECT_NEAR (r.lane1, c.expected.lane1, 1.0e-6f);
    }
}

// A mono host hears the left lane alone: it must route exactly as in stereo,
// while the unheard right lane keeps its samples and takes the left cutoffs
// before the drift, whatever its own pattern output says.
TEST (ModulationRoutingTest, MonoRoutesTheLeftLaneAsStereoDoes)
{
    // Full pattern depth with a left pattern of 0.5 and a right one of 0 makes a wrong source
    // visible: if the right pattern were used, the right cutoff would drop to 0 Hz or the right
    // lane would be muted.
    const Controls drifting{ 0.66f, 0.5f, 0.0f, 1.0f, 0.0f, 0.8f, 1.0f };
    Controls still = drifting;
    still.drift = 0.0f;
    for (const bool harmonic : { true, false })
    {
        SCOPED_TRACE (harmonic ? "pattern moves the cutoff" : "pattern gates the level");
        const auto stereo = route (drifting, 0.0f, 0.5f, 0.0f, harmonic);
        const auto mono = route (drifting, 0.0f, 0.5f, 0.0f, harmonic, false);
        const auto undrifted = route (still, 0.0f, 0.5f, 0.0f, harmonic);
        // Exact equality is meant here: the left lane has to come out the same to the last bit in
        // mono and in stereo.
        EXPECT_EQ (mono.cutoff1, stereo.cutoff1);
        EXPECT_EQ (mono.lane0, stereo.lane0);
        EXPECT_EQ (mono.cutoff2, undrifted.cutoff1);
        EXPECT_EQ (mono.lane1, 1.0f);
        EXPECT_LT (mono.cutoff1, mono.cutoff2);
    }
}

TEST (ModulationRoutingTest, SoundingStepFollowsTheWaveformValue)
{
    // Depth 1, harmonic on: the control is MAIN Frequency times the pattern output.
    const Controls c{ 0.66f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f };
    // The controls are 1.0 * 0.5 = 0.5 and 1.0 * 0.25 = 0.25. The first must give the same cutoff
    // as MAIN Frequency 0.5 without modulation.
    const auto r = route (c, 0.0f, 0.5f, 0.25f, true);
    EXPECT_NEAR (r.cutoff1, 3077.861f, 0.01f); // table entry 50
    EXPECT_NEAR (r.cutoff2, 473.661f, 0.01f);  // table entry 25
}

TEST (ModulationRoutingTest, LowestCutoffIsNeverUndercut)
{
    const struct
    {
        const char* name;
        Controls controls;
        bool harmonic;
    } cases[] = {
        { "defaults", {}, true },
        { "spectral off: the pattern gates instead", {}, false },
        { "the envelope deepens the pattern", { 0.66f, 1.0f, 0.5f, 0.3f, 0.25f, 0.5f, 0.0f }, true },
        { "full drift lowers the left channel", { 0.66f, 0.5f, 0.0f, 0.5f, 0.5f, 0.8f, 1.0f }, true },
        { "no modulation", { 0.66f, 0.5f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f }, true },
        { "full pattern depth reaches 0 Hz", { 0.66f, 0.5f, 0.0f, 1.0f, 0.25f, 0.5f, 0.0f }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& k = c.controls;
        // The argument order differs from that of Controls, and the values are the raw ones: no
        // doubled sensitivity and no drift factor, unlike the ramps in route().
        const float lowest =
            lowestCutoff ({ k.frequency, k.modPtn, k.modEnv, k.drift, k.envSens, k.ptnEnvTo, c.harmonic });
        float reached = std::numeric_limits<float>::max();
        // The grid includes 0 for both envelope and pattern, because the lowest cutoff is expected
        // at that corner.
        for (const float envelope : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            for (const float pattern : { 0.0f, 0.5f, 1.0f })
            {
                const auto routed = route (k, envelope, pattern, pattern, c.harmonic);
                EXPECT_LE (lowest, routed.cutoff1) << envelope << ", " << pattern;
                EXPECT_LE (lowest, routed.cutoff2) << envelope << ", " << pattern;
                reached = std::min ({ reached, routed.cutoff1, routed.cutoff2 });
            }
        // Without the envelope moving the pattern the bound is reached: the
        // envelope at rest, the pattern at its lowest.
        if (k.envSens == 0.0f)
        {
            // The checks above would also pass for a bound of 0 Hz, so this one proves that the
            // bound is tight. With envelope sensitivity on, the bound only has to stay at or below
            // the results.
            EXPECT_FLOAT_EQ (lowest, reached);
        }
    }
}
