#include "dsp/StereoFilter.h"
#include "dsp/FastTanh.h"
#include "dsp/FilterEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
using vashel::simd::fastTanh;
using vashel::simd::Float4;

float tanhOf (float x)
{
    return fastTanh (Float4::splat (x)).lane (0);
}

// Distance in representable floats; both values have the same sign here.
std::int64_t ulpsBetween (float a, float b)
{
    // For two floats of the same sign, the bit patterns read as integers are in order of
    // magnitude, so their difference counts the representable steps between them: 1.0f and the
    // next float above it differ by 1.
    std::int32_t ia = 0, ib = 0;
    std::memcpy (&ia, &a, sizeof (a));
    std::memcpy (&ib, &b, sizeof (b));
    return std::abs (static_cast<std::int64_t> (ia) - static_cast<std::int64_t> (ib));
}

TEST (FastTanhTest, StaysWithinItsErrorBoundOfTheRoundedTanh)
{
    const struct
    {
        float from, to;
        std::int64_t maxUlps;
    } ranges[] = {
        { 1.0e-7f, 0.01f, 1 },
        { 0.01f, 1.0f, 1 },
        { 1.0f, 4.0f, 2 },
        { 4.0f, 12.0f, 2 },
    };
    for (const auto& range : ranges)
    {
        std::int64_t worst = 0;
        constexpr int steps = 200000;
        for (int i = 0; i <= steps; ++i)
        {
            // Spaces the points by equal ratios, not equal distances, so small inputs get as many
            // as large ones. From 1.0e-7 to 0.01 that is 40000 steps a decade, with the middle
            // step near 3.2e-5; even spacing would put hardly any points near the lower end.
            const float x = range.from * std::pow (range.to / range.from, static_cast<float> (i) / steps);
            // Computed in double and rounded once at the end, so the reference adds almost nothing
            // to an error measured in single ulps.
            const auto expected = static_cast<float> (std::tanh (static_cast<double> (x)));
            worst = std::max (worst, ulpsBetween (tanhOf (x), expected));
            // Odd symmetry must hold exactly, which also lets the sweep cover positive inputs
            // only. The ASSERT ends the test at the first bad x instead of printing up to 200001
            // failures.
            ASSERT_EQ (tanhOf (-x), -tanhOf (x)) << x;
        }
        EXPECT_LE (worst, range.maxUlps) << range.from << " to " << range.to;
    }
}

// A vector with lanes on both sides of the fast form's limit, or with no
// number in one lane, takes the general form for all of them; every lane
// still keeps its bound.
TEST (FastTanhTest, MixedLanesKeepTheirBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 4> cases[] = {
        { 0.5f, -0.999f, 0.25f, 0.001f },   { 0.5f, 1.0f, -0.2f, 0.001f }, { -0.75f, 3.0f, 0.3f, -9.0f },
        { 0.999f, -1.0e-6f, 20.0f, -0.5f }, { 0.5f, nan, -0.25f, 0.75f },
    };
    for (const auto& lanes : cases)
    {
        const auto y = fastTanh (Float4::set (lanes[0], lanes[1], lanes[2], lanes[3]));
        for (int lane = 0; lane < 4; ++lane)
        {
            const float x = lanes[static_cast<size_t> (lane)];
            // Not a number in the lane that holds none, where it goes unused: that lane need only
            // give a number of magnitude 1 or less, and a NaN result would fail the comparison.
            const auto expected = static_cast<float> (std::tanh (static_cast<double> (x)));
            // The clamp turns no number into a limit.
            if (std::isnan (x))
                EXPECT_LE (std::abs (y.lane (lane)), 1.0f);
            else
                EXPECT_LE (ulpsBetween (std::abs (y.lane (lane)), std::abs (expected)), std::abs (x) < 1.0f ? 1 : 2)
                    << x;
        }
    }
}

TEST (FastTanhTest, KeepsTheLadderBiasAndTheLimits)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        // Compared exactly. tanh (9) falls short of 1 by about 3.05e-8, just over half the 5.96e-8
        // step below 1, so it rounds to 0.99999994f, the largest float under 1; at 9.5 the gap is
        // about 1.1e-8 and the result is 1.
        float x, expected;
    } cases[] = {
        { 0.0f, 0.0f },        { 0.001f, 0.0009999997f }, // the ladder's bias offset: zero stays zero
        { 9.0f, 0.99999994f }, { 9.5f, 1.0f },
        { 1.0e30f, 1.0f },     { infinity, 1.0f },
        { -infinity, -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tanhOf (c.x), c.expected) << c.x;
}

// Two reference engines and a stereo filter, all prepared alike, with the
// feedback gliding from startFeedback: preparing puts the glides at their
// targets.
struct EnginePair
{
    EnginePair (float rate, const ResponseWeights& weights, float feedback, float startFeedback, bool useAvx = true)
    {
        stereo.setAvxAllowed (useAvx);
        start (stereo, rate, weights, feedback, startFeedback);
        for (auto& engine : engines)
            start (engine, rate, weights, feedback, startFeedback);
    }

    template <typename Filter>
    static void start (Filter& filter, float rate, const ResponseWeights& weights, float feedback, float startFeedback)
    {
        filter.setFeedback (startFeedback);
        filter.setResponseWeights (weights);
        filter.prepare (rate);
        filter.setFeedback (feedback);
    }

    std::array<FilterEngine, 2> engines;
    SharedRamps ramps;
    StereoFilter stereo{ ramps };
};

using CutoffCurve = std::function<float (int channel, double seconds)>;

struct Signal
{
    std::array<std::vector<float>, 2> channels;
};

// Runs the reference engines one by one and the stereo filter over the same
// noise in blocks of random length, returning both outputs.
std::pair<Signal, Signal> runBoth (float rate, const ResponseWeights& weights, float feedback, float startFeedback,
                                   const CutoffCurve& cutoff, double seconds, bool useAvx = true,
                                   int longestBlock = kChunkCapacity)
{
    EnginePair pair (rate, weights, feedback, startFeedback, useAvx);

    const auto total = static_cast<int> (seconds * rate);
    // The fixed seed makes calls with the same rate, duration and longest block draw the same
    // noise and block lengths, so a run with AVX can be compared sample by sample with one
    // without.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::uniform_int_distribution<int> blockLength (1, longestBlock);

    Signal in, out;
    std::array<std::vector<float>, 2> cutoffs;
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = in.channels[static_cast<size_t> (c)];
        channel.resize (static_cast<size_t> (total));
        std::generate (channel.begin(), channel.end(), [&] { return noise (random); });
        // The stereo filter works in place, so its output buffer starts out as the input.
        out.channels[static_cast<size_t> (c)] = channel;
        auto& curve = cutoffs[static_cast<size_t> (c)];
        for (int i = 0; i < total; ++i)
            curve.push_back (cutoff (c, i / static_cast<double> (rate)));
    }
    Signal expected = in;

    for (int start = 0; start < total;)
    {
        // The last block is cut to what remains, so the samples processed add up to exactly total.
        const int n = std::min (blockLength (random), total - start);
        const auto at = static_cast<size_t> (start);
        for (size_t c = 0; c < 2; ++c)
            pair.engines[c].process (&expected.channels[c][at], &expected.channels[c][at], &cutoffs[c][at], n);
        pair.stereo.process (&out.channels[0][at], &out.channels[1][at], &cutoffs[0][at], &cutoffs[1][at], n);
        start += n;
    }
    // Reference first, stereo filter second; callers rely on this order.
    return { expected, out };
}

double differenceDb (const std::vector<float>& expected, const std::vector<float>& actual)
{
    double signal = 0.0, difference = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        signal += static_cast<double> (expected[i]) * expected[i];
        const double d = static_cast<double> (actual[i]) - expected[i];
        difference += d * d;
    }
    // A ratio of energies: -80 dB means the difference has 1e-8 of the signal's energy, or 1e-4 of
    // its amplitude. Identical outputs give minus infinity, which passes an upper limit, while a
    // silent reference gives infinity or NaN, which fails it.
    return 10.0 * std::log10 (difference / signal);
}

// A rhythm of cutoff steps between low and high, the right channel half a
// step behind the left, like the pattern modulator's two outputs.
CutoffCurve steps (float low, float high, double stepsPerSecond)
{
    // Captures by value, since the returned curve outlives this call's parameters.
    return [=] (int channel, double seconds)
    {
        const double step = seconds * stepsPerSecond + 0.5 * channel;
        const double position = step - std::floor (step);
        // Within a step the cutoff falls in a line from high towards low, and every third step
        // stays at low. With 20, 400 and 6.6, the left channel starts at 400 and the right, half a
        // step in, at 210.
        return static_cast<float> (low + (high - low) * (1.0 - position) * (static_cast<int> (step) % 3 != 2));
    };
}

TEST (StereoFilterTest, SoundsLikeTheReferenceOnLongBusyInput)
{
    const struct
    {
        const char* name;
        float rate;
        ResponseWeights weights;
        // Where the two differ, the case also covers the glide between them.
        float feedback, startFeedback;
        CutoffCurve cutoff;
    } cases[] = {
        { "24 dB low-pass, resonance 1, low cutoffs", 44100.0f, computeResponseWeights (0.0f, 3.0f), 4.0f, 4.0f,
          steps (20.0f, 400.0f, 6.6) },
        { "24 dB low-pass, resonance 1, very low cutoffs", 44100.0f, computeResponseWeights (0.0f, 3.0f), 4.0f, 4.0f,
          steps (2.0f, 40.0f, 6.6) },
        { "band-pass at the defaults, feedback gliding", 44100.0f, computeResponseWeights (0.5f, 0.0f), 1.0f, 4.0f,
          steps (100.0f, 5000.0f, 6.6) },
        { "band-pass blend at 48 kHz", 48000.0f, computeResponseWeights (0.7f, 2.0f), 3.6f, 3.6f,
          steps (60.0f, 12000.0f, 3.3) },
        { "24 dB high-pass without oversampling", 96000.0f, computeResponseWeights (1.0f, 3.0f), 4.0f, 4.0f,
          steps (50.0f, 2000.0f, 6.6) },
        // Rates whose count of sub-samples the kernel takes at run time.
        { "low-pass at 22.05 kHz, four sub-samples", 22050.0f, computeResponseWeights (0.0f, 2.0f), 3.8f, 3.8f,
          steps (40.0f, 8000.0f, 6.6) },
        { "band-pass at 32 kHz, three sub-samples", 32000.0f, computeResponseWeights (0.5f, 1.0f), 3.0f, 3.0f,
          steps (80.0f, 10000.0f, 3.3) },
    };
    for (const auto& c : cases)
    {
        const auto [expected, actual] = runBoth (c.rate, c.weights, c.feedback, c.startFeedback, c.cutoff, 10.0);
        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_LT (differenceDb (expected.channels[channel], actual.channels[channel]), -80.0)
                << c.name << ", channel " << channel;
    }
}

TEST (StereoFilterTest, AvxAndSse2FormsAreIdentical)
{
    if (! StereoFilter::avxAvailable())
        GTEST_SKIP() << "no AVX here";

    // Short blocks hold fewer sub-samples than the AVX cascade's sections.
    const auto curve = steps (20.0f, 3000.0f, 6.6);
    const auto weights = computeResponseWeights (0.25f, 3.0f);
    // Per channel, the exact comparison below covers rates with and without oversampling, one of
    // them with a sub-sample count taken at run time.
    for (const float rate : { 44100.0f, 96000.0f, 32000.0f })
        for (const int longestBlock : { kChunkCapacity, 4 })
        {
            const auto avx = runBoth (rate, weights, 4.0f, 2.0f, curve, 1.0, true, longestBlock).second;
            const auto sse2 = runBoth (rate, weights, 4.0f, 2.0f, curve, 1.0, false, longestBlock).second;
            for (size_t channel = 0; channel < 2; ++channel)
                EXPECT_EQ (avx.channels[channel], sse2.channels[channel])
                    << rate << " Hz, blocks up to " << longestBlock << ", channel " << channel;
        }
}

// Before its first preparation the filter has no anti-alias filters, which
// pass nothing, in the reference as in the stereo filter.
TEST (StereoFilterTest, UnpreparedPlaysSilenceLikeTheReference)
{
    std::array<FilterEngine, 2> reference;
    SharedRamps ramps;
    StereoFilter stereo (ramps);
    const std::vector<float> cutoffs (300, 800.0f);
    std::array<std::vector<float>, 2> expected{ std::vector<float> (300, 0.5f), std::vector<float> (300, -0.25f) };
    auto actual = expected;
    for (size_t c = 0; c < 2; ++c)
        reference[c].process (expected[c].data(), expected[c].data(), cutoffs.data(), 300);
    stereo.process (actual[0].data(), actual[1].data(), cutoffs.data(), cutoffs.data(), 300);
    EXPECT_EQ (actual, expected);
    EXPECT_EQ (actual[0], std::vector<float> (300, 0.0f));
}
} // namespace
