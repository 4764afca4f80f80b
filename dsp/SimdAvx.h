#pragma once

// Four doubles in one 256-bit AVX register, for code compiled for AVX alone
// (StereoFilter picks such code at run time). Like Simd.h, each operator is
// one IEEE operation per lane.

#include "dsp/Simd.h"

#include <immintrin.h>

#define TALVORINE_AVX __attribute__ ((target ("avx")))

struct Double4
{
    __m256d v;

    // first in the low half, second in the high half.
    TALVORINE_AVX static Double4 join (Double2 first, Double2 second) noexcept
    {
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (first.v), second.v, 1) };
    }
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

TALVORINE_AVX inline Double2 firstOf (Double4 a) noexcept
{
    return { _mm256_castpd256_pd128 (a.v) };
}
TALVORINE_AVX inline Double2 secondOf (Double4 a) noexcept
{
    return { _mm256_extractf128_pd (a.v, 1) };
}
