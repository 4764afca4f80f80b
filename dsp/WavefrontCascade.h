#pragma once

// The anti-alias cascade of two channels in 256-bit AVX registers: two
// sections share a register, the second one sample behind the first, so each
// instruction works on two sections of both channels. Only for code compiled
// for AVX (StereoFilter picks it at run time).
//
// Section s handles sample t - s at step t, taking what section s - 1 gave at
// step t - 1. Every section performs the same operations on the same values
// through the same Biquad::step as in SectionPasses, so the results are
// identical. At the start and end of
// a buffer some sections have no sample at a step; their states are held.

#include "dsp/LadderKernel.h"

#include <immintrin.h>

#define TALVORINE_AVX __attribute__ ((target ("avx")))

// Two sections of two channels: lanes are (first left, first right, second
// left, second right).
struct Double4
{
    __m256d v;
};

TALVORINE_AVX inline Double4 operator+ (Double4 a, Double4 b) noexcept
{
    return { _mm256_add_pd (a.v, b.v) };
}
TALVORINE_AVX inline Double4 operator- (Double4 a, Double4 b) noexcept
{
    return { _mm256_sub_pd (a.v, b.v) };
}
TALVORINE_AVX inline Double4 operator* (Double4 a, Double4 b) noexcept
{
    return { _mm256_mul_pd (a.v, b.v) };
}

// The first section's pair of channels in the low half, the second's in the high.
TALVORINE_AVX inline Double4 join (Double2 first, Double2 second) noexcept
{
    return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (first.v), second.v, 1) };
}
TALVORINE_AVX inline Double2 firstOf (Double4 a) noexcept
{
    return { _mm256_castpd256_pd128 (a.v) };
}
TALVORINE_AVX inline Double2 secondOf (Double4 a) noexcept
{
    return { _mm256_extractf128_pd (a.v, 1) };
}
// Keeps each half of `previous` where `keep` says so.
TALVORINE_AVX inline Double4 holdHalves (Double4 updated, Double4 previous, bool keepFirst, bool keepSecond) noexcept
{
    const auto mask = _mm256_castsi256_pd (
        _mm256_set_epi64x (keepSecond ? -1 : 0, keepSecond ? -1 : 0, keepFirst ? -1 : 0, keepFirst ? -1 : 0));
    return { _mm256_blendv_pd (updated.v, previous.v, mask) };
}

struct WavefrontCascade
{
    using Engines = std::array<FilterEngine*, StereoLanes::count>;
    using Passes = SectionPasses<StereoLanes>;

    // Six sections (the elliptic design below 88.2 kHz) fill three registers.
    static constexpr std::size_t kMaxPairs = 3;

    TALVORINE_AVX static void run (const Engines& engines, AntiAliasFilter FilterEngine::*filter, Double2* values,
                                   std::size_t count) noexcept
    {
        const std::size_t sections = (engines[0]->*filter).sections.size();
        std::size_t first = 0;
        for (; sections - first >= 2 * kMaxPairs; first += 2 * kMaxPairs)
            runPairs<kMaxPairs> (engines, filter, first, values, count);
        if (first == 0)
        {
            Passes::run (engines, filter, values, count);
            return;
        }
        for (; first < sections; ++first)
            Passes::runSections<1> (engines, filter, first, values, count);
    }

private:
    template <std::size_t pairs> struct Pairs
    {
        std::array<Biquad<Double4>, pairs> sections;
        std::array<Double4, pairs> y;
    };

    template <std::size_t pairs>
    TALVORINE_AVX static void runPairs (const Engines& engines, AntiAliasFilter FilterEngine::*filter,
                                        std::size_t first, Double2* values, std::size_t count) noexcept
    {
        Pairs<pairs> r{};
        for (std::size_t p = 0; p < pairs; ++p)
        {
            const auto one = Passes::load (engines, filter, first + 2 * p);
            const auto two = Passes::load (engines, filter, first + 2 * p + 1);
            r.sections[p] = { join (one.b0, two.b0), join (one.b1, two.b1), join (one.b2, two.b2),
                              join (one.a1, two.a1), join (one.a2, two.a2), join (one.z1, two.z1),
                              join (one.z2, two.z2) };
            r.y[p] = Double4{ _mm256_setzero_pd() };
        }

        // The last section lags the first by this many steps.
        constexpr std::size_t lag = 2 * pairs - 1;
        const std::size_t steps = count + lag;
        const std::size_t fullFrom = std::min (lag, count);
        const std::size_t fullTo = std::max (fullFrom, count);

        for (std::size_t t = 0; t < fullFrom; ++t)
            step<true> (r, values, t, count);
        for (std::size_t t = fullFrom; t < fullTo; ++t)
            step<false> (r, values, t, count);
        for (std::size_t t = fullTo; t < steps; ++t)
            step<true> (r, values, t, count);

        for (std::size_t p = 0; p < pairs; ++p)
        {
            const auto& pair = r.sections[p];
            Biquad<Double2> half{};
            half.z1 = firstOf (pair.z1);
            half.z2 = firstOf (pair.z2);
            Passes::storeStates (engines, filter, first + 2 * p, half);
            half.z1 = secondOf (pair.z1);
            half.z2 = secondOf (pair.z2);
            Passes::storeStates (engines, filter, first + 2 * p + 1, half);
        }
    }

    // One step of every section. With `edges`, sections whose sample lies
    // outside the buffer keep their states.
    template <bool edges, std::size_t pairs>
    TALVORINE_AVX static void step (Pairs<pairs>& r, Double2* values, std::size_t t, std::size_t count) noexcept
    {
        constexpr std::size_t lag = 2 * pairs - 1;
        const auto busy = [&] (std::size_t s) { return t >= s && t - s < count; };

        // Last pair first, so that each pair reads its upstream neighbour's
        // output of the previous step.
        for (std::size_t p = pairs; p-- > 0;)
        {
            const Double2 input = p > 0 ? secondOf (r.y[p - 1]) : (t < count ? values[t] : Double2{});
            auto& section = r.sections[p];
            const Biquad<Double4> before = section;
            r.y[p] = section.step (join (input, firstOf (r.y[p])));
            if constexpr (edges)
            {
                const bool holdFirst = ! busy (2 * p), holdSecond = ! busy (2 * p + 1);
                section.z1 = holdHalves (section.z1, before.z1, holdFirst, holdSecond);
                section.z2 = holdHalves (section.z2, before.z2, holdFirst, holdSecond);
            }
        }
        if (t >= lag)
            values[t - lag] = secondOf (r.y[pairs - 1]);
    }
};
