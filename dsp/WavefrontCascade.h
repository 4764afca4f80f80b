#pragma once

// The anti-alias cascade of two channels in 256-bit AVX registers: two
// sections share a register, the second one sample behind the first, so each
// instruction works on two sections of both channels. Only for code compiled
// for AVX (StereoFilter picks it at run time).
//
// Section s handles sample t - s at step t, taking what section s - 1 gave at
// step t - 1. Every section performs the same operations on the same values
// as in SectionPasses, so the results are identical. At the start and end of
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
        std::array<Double4, pairs> b0, b1, b2, a1, a2, z1, z2, y;
    };

    template <std::size_t pairs>
    TALVORINE_AVX static void runPairs (const Engines& engines, AntiAliasFilter FilterEngine::*filter,
                                        std::size_t first, Double2* values, std::size_t count) noexcept
    {
        const auto section = [&] (std::size_t c, std::size_t s) -> const FilterSection&
        { return (engines[c]->*filter).sections[first + s]; };
        const auto state = [&] (std::size_t c, std::size_t s) -> SectionState&
        { return (engines[c]->*filter).states[first + s]; };
        const auto gather = [&] (std::size_t p, auto value)
        {
            return join (Double2::set (value (0, 2 * p), value (1, 2 * p)),
                         Double2::set (value (0, 2 * p + 1), value (1, 2 * p + 1)));
        };

        Pairs<pairs> r{};
        for (std::size_t p = 0; p < pairs; ++p)
        {
            r.b0[p] = gather (p, [&] (std::size_t c, std::size_t s) { return section (c, s).b0; });
            r.b1[p] = gather (p, [&] (std::size_t c, std::size_t s) { return section (c, s).b1; });
            r.b2[p] = gather (p, [&] (std::size_t c, std::size_t s) { return section (c, s).b2; });
            r.a1[p] = gather (p, [&] (std::size_t c, std::size_t s) { return section (c, s).a1; });
            r.a2[p] = gather (p, [&] (std::size_t c, std::size_t s) { return section (c, s).a2; });
            r.z1[p] = gather (p, [&] (std::size_t c, std::size_t s) { return state (c, s).z1; });
            r.z2[p] = gather (p, [&] (std::size_t c, std::size_t s) { return state (c, s).z2; });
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
            for (std::size_t half = 0; half < 2; ++half)
            {
                const Double2 z1 = half == 0 ? firstOf (r.z1[p]) : secondOf (r.z1[p]);
                const Double2 z2 = half == 0 ? firstOf (r.z2[p]) : secondOf (r.z2[p]);
                for (std::size_t c = 0; c < StereoLanes::count; ++c)
                {
                    state (c, 2 * p + half).z1 = z1.lane (static_cast<int> (c));
                    state (c, 2 * p + half).z2 = z2.lane (static_cast<int> (c));
                }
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
            const Double4 u = join (input, firstOf (r.y[p]));
            const Double4 y = r.b0[p] * u + r.z1[p];
            const Double4 z1 = r.b1[p] * u - r.a1[p] * y + r.z2[p];
            const Double4 z2 = r.b2[p] * u - r.a2[p] * y;
            r.y[p] = y;
            if constexpr (edges)
            {
                const bool holdFirst = ! busy (2 * p), holdSecond = ! busy (2 * p + 1);
                r.z1[p] = holdHalves (z1, r.z1[p], holdFirst, holdSecond);
                r.z2[p] = holdHalves (z2, r.z2[p], holdFirst, holdSecond);
            }
            else
            {
                r.z1[p] = z1;
                r.z2[p] = z2;
            }
        }
        if (t >= lag)
            values[t - lag] = secondOf (r.y[pairs - 1]);
    }
};
