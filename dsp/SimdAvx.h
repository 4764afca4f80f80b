#pragma once

// Four doubles and eight floats in one 256-bit AVX register, for the one
// source file compiled with AVX (StereoFilter picks its code at run time):
// the AVX forms of DoublePair and FloatPair. Like Simd.h, each operator is one
// IEEE operation per lane.

#include "dsp/Simd.h"

#if ! defined(__AVX__) || ! TALVORINE_SSE2
#error "dsp/SimdAvx.h belongs to code compiled with AVX"
#endif

#include <immintrin.h>

namespace vashel::simd
{
inline namespace TALVORINE_SIMD_FORM
{
struct Double4
{
    __m256d v;

    // first in the low half, second in the high half.
    static Double4 join (Double2 first, Double2 second) noexcept
    {
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (first.v), second.v, 1) };
    }
};

inline Double4 operator+ (Double4 a, Double4 b) noexcept
{
    return { _mm256_add_pd (a.v, b.v) };
}
inline Double4 operator- (Double4 a, Double4 b) noexcept
{
    return { _mm256_sub_pd (a.v, b.v) };
}
inline Double4 operator* (Double4 a, Double4 b) noexcept
{
    return { _mm256_mul_pd (a.v, b.v) };
}

inline Double2 firstOf (Double4 a) noexcept
{
    return { _mm256_castpd256_pd128 (a.v) };
}
inline Double2 secondOf (Double4 a) noexcept
{
    return { _mm256_extractf128_pd (a.v, 1) };
}

struct Float8
{
    __m256 v;

    static Float8 splat (float value) noexcept { return { _mm256_set1_ps (value) }; }
    static Float8 join (Float4 low, Float4 high) noexcept
    {
        return { _mm256_insertf128_ps (_mm256_castps128_ps256 (low.v), high.v, 1) };
    }
};

inline Float8 operator+ (Float8 a, Float8 b) noexcept
{
    return { _mm256_add_ps (a.v, b.v) };
}
inline Float8 operator- (Float8 a, Float8 b) noexcept
{
    return { _mm256_sub_ps (a.v, b.v) };
}
inline Float8 operator* (Float8 a, Float8 b) noexcept
{
    return { _mm256_mul_ps (a.v, b.v) };
}
inline Float8 operator/ (Float8 a, Float8 b) noexcept
{
    return { _mm256_div_ps (a.v, b.v) };
}
// The same operand order as SSE's minps and maxps, which decides what a NaN
// gives.
inline Float8 min (Float8 a, Float8 b) noexcept
{
    return { _mm256_min_ps (a.v, b.v) };
}
inline Float8 max (Float8 a, Float8 b) noexcept
{
    return { _mm256_max_ps (a.v, b.v) };
}
inline Float8 abs (Float8 a) noexcept
{
    return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v) };
}
inline bool allBelow (Float8 a, Float8 b) noexcept
{
    return _mm256_movemask_ps (_mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ)) == 0xff;
}
inline Float4 lowOf (Float8 a) noexcept
{
    return { _mm256_castps256_ps128 (a.v) };
}
inline Float4 highOf (Float8 a) noexcept
{
    return { _mm256_extractf128_ps (a.v, 1) };
}
inline Float8 bothLow (Float8 a) noexcept
{
    return { _mm256_permute2f128_ps (a.v, a.v, 0x00) };
}
inline Float8 bothHigh (Float8 a) noexcept
{
    return { _mm256_permute2f128_ps (a.v, a.v, 0x11) };
}
inline Float8 lowHalfTwice (Float8 a) noexcept
{
    return { _mm256_shuffle_ps (a.v, a.v, 0x44) };
}
inline Float8 highHalfTwice (Float8 a) noexcept
{
    return { _mm256_shuffle_ps (a.v, a.v, 0xee) };
}
} // namespace TALVORINE_SIMD_FORM
} // namespace vashel::simd
