/*
 * Runs the filter engine on known signals and compares the output and the internal states with
 * what ladder theory predicts. Many tests build an engine with makeEngine and feed it through
 * sineGainDb, which measures the gain of one sine, or runConstant, which collects the response to
 * a constant; others call process themselves. Settings go in before prepare, since preparing makes
 * the smoothers jump to their targets. Filter states carry over from one process call to the next,
 * so a long signal can be cut into blocks.
 */
#include "dsp/FilterEngine.h"
#include "dsp/FilterChunk.h"
#include "dsp/OnePole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;

// A prepared engine with its feedback and weights already at their targets:
// preparing ends the glides.
FilterEngine makeEngine (const ResponseWeights& weights, float feedback, float rate = kRate)
{
    FilterEngine engine;
    engine.setFeedback (feedback);
    engine.setResponseWeights (weights);
    engine.prepare (rate);
    return engine;
}

// Gain in dB of a steady sine at `frequency` through an engine with a fixed
// cutoff, measured on the sine's own frequency so that aliases and noise far
// below it do not count. The sine is quiet so that the state saturation stays
// out of the way.
float sineGainDb (const ResponseWeights& weights, float cutoff, float frequency, float feedback = 0.0f)
{
    auto engine = makeEngine (weights, feedback);
    constexpr int block = 1024;
    // 40 blocks of 1024 samples are about 0.93 s at 44100 Hz: 20 blocks to settle, then 20480
    // samples to measure.
    constexpr int blocks = 40;
    constexpr double amplitude = 0.001;
    std::vector<float> input (block), output (block), cutoffs (block, cutoff);
    double inPhase = 0.0, quadrature = 0.0;
    int counted = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // The phase below comes from the running index b * block + i, so the sine goes on without
        // a jump from block to block.
        const auto omega = 2.0 * M_PI * frequency / kRate;
        for (int i = 0; i < block; ++i)
            input[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (omega * (b * block + i)));
        engine.process (input.data(), output.data(), cutoffs.data(), block);
        if (b < blocks / 2)
            continue; // let it settle
        for (int i = 0; i < block; ++i, ++counted)
        {
            // Correlating with sine and cosine picks out one frequency: for an output A·sin(ωt +
            // φ), N samples add up to about A·cos φ·N/2 here and A·sin φ·N/2 below.
            inPhase += output[static_cast<size_t> (i)] * std::sin (omega * (b * block + i));
            quadrature += output[static_cast<size_t> (i)] * std::cos (omega * (b * block + i));
        }
    }
    // hypot joins the two sums into A·N/2 whatever the phase shift, so this is A. The window need
    // not hold whole periods: at 100 Hz it spans about 46, which leaves an error of a few
    // hundredths of a decibel.
    const double measured = 2.0 * std::hypot (inPhase, quadrature) / counted;
    return static_cast<float> (20.0 * std::log10 (measured / amplitude));
}

std::vector<float> runConstant (FilterEngine& engine, float value, float cutoff, int numSamples)
{
    std::vector<float> input (1024, value), output (1024), cutoffs (1024, cutoff), all;
    for (int done = 0; done < numSamples; done += 1024)
    {
        // The last block may be shorter: 44100 samples run as 43 blocks of 1024 and one of 68, and
        // just those 68 outputs are appended.
        const int n = std::min (1024, numSamples - done);
        engine.process (input.data(), output.data(), cutoffs.data(), n);
        all.insert (all.end(), output.begin(), output.begin() + n);
    }
    return all;
}
} // namespace

TEST (ResponseWeightsTest, GridRowsAndBlends)
{
    // The first weight scales the input, the others the four stage outputs. The stages invert, so
    // with L as the one-pole low-pass the taps are 1, -L, L², -L³ and L⁴. Weights 1, 4, 6, 4, 1
    // thus give (1 - L)⁴, the four-pole high-pass, and 0, -2, -2 give 2L(1 - L), a band-pass with
    // gain 1 at the cutoff.
    const struct
    {
        float colour, slope;
        ResponseWeights expected;
    } cases[] = {
        { 0.5f, 0.0f, { 0, -2, -2, 0, 0 } },            // the defaults
        { 0.0f, 3.0f, { 0, 0, 0, 0, 1 } },              // 24 dB/oct low-pass
        { 1.0f, 3.0f, { 1, 4, 6, 4, 1 } },              // 24 dB/oct high-pass
        { 0.5f, 1.0f, { 0, 0, 2.6f, 2.6f, 0 } },        // band-pass
        { 0.125f, 0.0f, { 0, -1.375f, -0.75f, 0, 0 } }, // even blend of rows 0 and 1
        { 0.75f, 2.0f, { 0.25f, 0.75f, 3.75f, 6.25f, 3.0f } },
        { 1.0f, 0.0f, { 1, 1, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto w = computeResponseWeights (c.colour, c.slope);
        for (size_t n = 0; n < kNumResponseWeights; ++n)
            EXPECT_NEAR (w[n], c.expected[n], 1.0e-6f)
                << "colour " << c.colour << " slope " << c.slope << " weight " << n;
    }
}

TEST (FilterEngineTest, OversamplesBelow88200Hz)
{
    const struct
    {
        float rate;
        std::uint64_t factor;
        float oversampled;
    } cases[] = { { 44100, 2, 88200 }, { 48000, 2, 96000 }, { 64000, 2, 128000 },
                  { 88200, 1, 88200 }, { 96000, 1, 96000 }, { 192000, 1, 192000 } };

    for (const auto& c : cases)
    {
        FilterEngine engine;
        engine.prepare (c.rate);
        const auto& state = engine.state();
        EXPECT_EQ (state.ladderFactor, c.factor) << c.rate;
        EXPECT_EQ (state.ladderRate, c.oversampled) << c.rate;
        EXPECT_EQ (state.inverseLadderRate, 1.0f / c.oversampled) << c.rate;
        // The feedback glide is timed for the ladder's rate, not the input's: at 44100 Hz its
        // coefficient is the one for 88200 Hz.
        EXPECT_EQ (state.feedback.coefficient(), onePoleCoefficient (ParameterSmoother::kCutoffHz, c.oversampled))
            << c.rate;
    }
}

TEST (FilterEngineTest, SlopesFallAsManyDecibelsPerOctaveAsTheyHavePoles)
{
    constexpr float cutoff = 1000.0f;
    for (int poles = 1; poles <= 4; ++poles)
    {
        SCOPED_TRACE (poles);
        // Slope 0 already has one pole, so four poles are slope 3.
        const auto slope = static_cast<float> (poles - 1);

        const auto lowPass = computeResponseWeights (0.0f, slope);
        EXPECT_NEAR (sineGainDb (lowPass, cutoff, 100.0f), 0.0f, 0.5f);
        // One pole is down by a factor of √2 at its cutoff, 3.01 dB, and four in a row by 12.04
        // dB.
        EXPECT_NEAR (sineGainDb (lowPass, cutoff, cutoff), -3.01f * static_cast<float> (poles), 0.5f);
        // The slope is not quite full yet two octaves above the cutoff: in linear theory a pole
        // falls 5.8 dB from 4000 to 8000 Hz, four poles 23.3 dB, hence the tolerance of 1 dB.
        const float octave = sineGainDb (lowPass, cutoff, 8000.0f) - sineGainDb (lowPass, cutoff, 4000.0f);
        EXPECT_NEAR (octave, -6.0f * static_cast<float> (poles), 1.0f);

        const auto highPass = computeResponseWeights (1.0f, slope);
        EXPECT_NEAR (sineGainDb (highPass, cutoff, 10000.0f), 0.0f, 0.5f);
        EXPECT_NEAR (sineGainDb (highPass, cutoff, cutoff), -3.01f * static_cast<float> (poles), 0.5f);
        // 125 and 250 Hz mirror 8000 and 4000 Hz around the cutoff. The lower frequency comes
        // first, so the fall is negative here too.
        const float octaveDown = sineGainDb (highPass, cutoff, 125.0f) - sineGainDb (highPass, cutoff, 250.0f);
        EXPECT_NEAR (octaveDown, -6.0f * static_cast<float> (poles), 1.0f);
    }
}

TEST (FilterEngineTest, BandPassRowPeaksAtUnityNearTheCutoff)
{
    constexpr float cutoff = 1000.0f;
    for (const float slope : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        SCOPED_TRACE (slope);
        const auto bandPass = computeResponseWeights (0.5f, slope);
        float peak = -100.0f, peakFrequency = 0.0f;
        for (float f = 250.0f; f <= 2000.0f; f *= 1.0905f) // eighth-octave steps
        {
            const float gain = sineGainDb (bandPass, cutoff, f);
            if (gain > peak)
                std::tie (peak, peakFrequency) = std::pair{ gain, f };
        }
        EXPECT_NEAR (peak, 0.0f, 0.5f);
        // The peak need not sit on the cutoff. At slope 1 the response is 2.6·L²(1 - L), which is
        // largest, at about 1.0, near 0.71 times the cutoff.
        EXPECT_GE (peakFrequency, 0.5f * cutoff);
        EXPECT_LE (peakFrequency, 1.1f * cutoff);
        EXPECT_LT (sineGainDb (bandPass, cutoff, 100.0f), peak - 9.0f);
        EXPECT_LT (sineGainDb (bandPass, cutoff, 10000.0f), peak - 9.0f);
    }
}

TEST (FilterEngineTest, ResonanceRaisesThePeak)
{
    const auto lowPass = computeResponseWeights (0.0f, 3.0f);
    const float flat = sineGainDb (lowPass, 1000.0f, 1000.0f, 0.0f);
    // At the cutoff the four stages give -1/4, so the closed loop gives -0.25 / (1 - 3.6 / 4) =
    // -2.5, which is +8 dB. The check below asks for 18 of the 20 dB between both cases.
    const float resonant = sineGainDb (lowPass, 1000.0f, 1000.0f, 3.6f);
    // Linear theory: -12 dB without feedback, +8 dB at k = 3.6.
    EXPECT_NEAR (flat, -12.0f, 0.5f);
    EXPECT_GT (resonant, flat + 18.0f);
}

TEST (FilterEngineTest, ConstantInputSettlesAsTheLadderEquationsSay)
{
    // For a constant, four stages settle at u = x / (1 + k), so k = 3 gives 0.25. The first weight
    // takes x itself, ahead of the feedback: the high-pass gives x - 4u + 6u - 4u + u = x - u,
    // which is 0.5 at k = 1 and 0 at k = 0.
    const struct
    {
        const char* name;
        ResponseWeights weights;
        float feedback, expectedPerInput;
    } cases[] = {
        { "four-pole low-pass, no feedback", { 0, 0, 0, 0, 1 }, 0.0f, 1.0f },
        { "four-pole low-pass, k = 1", { 0, 0, 0, 0, 1 }, 1.0f, 0.5f },
        { "four-pole low-pass, k = 3", { 0, 0, 0, 0, 1 }, 3.0f, 0.25f },
        { "four-pole high-pass, no feedback", { 1, 4, 6, 4, 1 }, 0.0f, 0.0f },
        { "four-pole high-pass, k = 1", { 1, 4, 6, 4, 1 }, 1.0f, 0.5f },
        { "one-pole low-pass inverts", { 0, -1, 0, 0, 0 }, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = makeEngine (c.weights, c.feedback);
        // One second is ample for settling, and an input of 0.01 keeps the saturation's effect
        // within the tolerance.
        const auto output = runConstant (engine, 0.01f, 2000.0f, 44100);
        EXPECT_NEAR (output.back(), 0.01f * c.expectedPerInput, 2.0e-5f);
    }
}

TEST (FilterEngineTest, FullResonanceStaysBoundedWithLoudInput)
{
    // At k = 4 the linear loop gain at the cutoff reaches 1, so the saturation has to bound the
    // output.
    auto engine = makeEngine (computeResponseWeights (0.0f, 3.0f), 4.0f);
    std::vector<float> input (1024), output (1024), cutoffs (1024);
    float largest = 0.0f;
    for (int b = 0; b < 200; ++b)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            input[i] = (i / 64) % 2 == 0 ? 1.0f : -1.0f; // full-scale square
            // The cutoff climbs from 200 to nearly 19200 Hz within a second and then drops back at
            // once, so the run of about 4.6 s includes sudden jumps as well.
            cutoffs[i] = 200.0f + 19000.0f * static_cast<float> ((b * 1024 + static_cast<int> (i)) % 44100) / 44100.0f;
        }
        engine.process (input.data(), output.data(), cutoffs.data(), 1024);
        for (const float v : output)
        {
            // std::max (largest, NaN) returns largest, so without this check a NaN would slip past
            // the bound below.
            ASSERT_TRUE (std::isfinite (v));
            largest = std::max (largest, std::abs (v));
        }
    }
    EXPECT_LT (largest, 20.0f);
    // Rules out a silent output, which would meet the upper bound too.
    EXPECT_GT (largest, 0.1f);
}

TEST (FilterEngineTest, ZeroHertzHoldsTheStatesAndPassesTheInputWeight)
{
    // At 0 Hz the stages take in nothing, so the fourth one keeps the zero it was prepared with
    // although the input is 0.5.
    auto closed = makeEngine ({ 0, 0, 0, 0, 1 }, 1.0f);
    const auto silent = runConstant (closed, 0.5f, 0.0f, 4096);
    EXPECT_LT (std::abs (silent.back()), 1.0e-6f);

    auto direct = makeEngine ({ 1, 0, 0, 0, 0 }, 0.0f);
    const auto passed = runConstant (direct, 0.5f, 0.0f, 4096);
    EXPECT_NEAR (passed.back(), 0.5f, 1.0e-4f);

    // Each state stays a state: small ones barely move, large ones shrink,
    // once per sub-sample (two per input sample at 44100 Hz).
    auto held = makeEngine ({ 0, 0, 0, 0, 1 }, 0.0f);
    held.stateForTesting().stages = { 0.01f, 0.01f, 0.01f, 2.0f };
    // One input sample makes two sub-samples, hence the nested shrink below. With the bias left
    // out, 2.0 would go to 0.964 and then to 0.746.
    runConstant (held, 0.0f, 0.0f, 1);
    const auto shrink = [&] (float state) { return std::tanh (state + kLadderBias) - kLadderBiasOffset; };
    EXPECT_NEAR (held.state().stages[0], 0.01f, 1.0e-5f);
    EXPECT_NEAR (held.state().stages[3], shrink (shrink (2.0f)), 1.0e-6f);
    // The offset takes the bias's own tanh away, so that silence stays zero.
    EXPECT_EQ (kLadderBiasOffset, static_cast<float> (std::tanh (static_cast<double> (kLadderBias))));
}

TEST (FilterEngineTest, InPlaceEqualsSeparateArrays)
{
    auto a = makeEngine (computeResponseWeights (0.3f, 2.0f), 2.5f);
    auto b = makeEngine (computeResponseWeights (0.3f, 2.0f), 2.5f);
    std::vector<float> input (1000), separate (1000), cutoffs (1000);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] = std::sin (0.05f * static_cast<float> (i)) * 0.7f;
        cutoffs[i] = 300.0f + 10.0f * static_cast<float> (i);
    }
    // Copied before processing, since the in-place run overwrites its input.
    auto inPlace = input;
    a.process (input.data(), separate.data(), cutoffs.data(), 1000);
    b.process (inPlace.data(), inPlace.data(), cutoffs.data(), 1000);
    // Equal to the bit: process may not read an input sample again once it has written the output
    // at that index.
    EXPECT_EQ (inPlace, separate);
}

TEST (FilterEngineTest, ZeroSamplesWriteNothing)
{
    auto engine = makeEngine ({ 1, 0, 0, 0, 0 }, 0.0f);
    // The -7 is a marker: any write to the output would replace it.
    float input = 1.0f, output = -7.0f, cutoff = 1000.0f;
    engine.process (&input, &output, &cutoff, 0);
    EXPECT_EQ (output, -7.0f);
}

TEST (FilterEngineTest, PrepareAgainRedesignsIdenticallyAndClears)
{
    auto engine = makeEngine (computeResponseWeights (0.0f, 3.0f), 2.0f);
    runConstant (engine, 0.3f, 5000.0f, 2000);
    // A reference, so it shows the engine's state after the second prepare too, while `sections`
    // below is a copy that keeps the first design.
    const auto& state = engine.state();
    const auto sections = state.interpolator.sections;
    // Without a state that has moved, the check for cleared states would prove nothing.
    ASSERT_NE (state.stages[0], 0.0f);

    engine.prepare (kRate);
    EXPECT_EQ (state.stages, (std::array<float, 4>{}));
    ASSERT_EQ (state.interpolator.sections.size(), sections.size());
    for (size_t s = 0; s < sections.size(); ++s)
    {
        const auto& x = sections[s];
        const auto& y = state.interpolator.sections[s];
        // Compares the coefficients alone; the memories z1 and z2 are checked against zero below.
        EXPECT_TRUE (x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2) << s;
    }
    for (const auto* filter : { &state.interpolator, &state.decimator })
        for (const auto& section : filter->sections)
            EXPECT_TRUE (section.z1 == 0.0 && section.z2 == 0.0);
    // Smoothers jump to their targets: no fade-in after a second preparation.
    EXPECT_EQ (state.feedback.current(), 2.0f);
}
