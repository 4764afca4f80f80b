#pragma once

// Four floats, four integers and two doubles in one register, with the plain
// arithmetic operators, so that vector code reads like the scalar code it
// mirrors. Each operator is one IEEE operation per lane, rounded exactly like
// its scalar counterpart: SSE2 on x86, NEON on AArch64 (no fused
// multiply-add, no estimates, so both compute the same bits). Elsewhere, or
// with TALVORINE_PORTABLE_SIMD, the same types are plain arrays.

#if (defined(__SSE2__) || defined(_M_X64)) && ! defined(TALVORINE_PORTABLE_SIMD)
#include <emmintrin.h>
#define TALVORINE_SSE2 1
#else
#define TALVORINE_SSE2 0
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && ! defined(TALVORINE_PORTABLE_SIMD)
#include <arm_neon.h>
#define TALVORINE_NEON 1
#else
#define TALVORINE_NEON 0
#endif

// Code compiled for AVX, for SSE2 and without either lives in its own inline
// namespace, so that an inline function compiled for AVX never shares a
// symbol with its SSE2 twin and the linker never hands AVX code to a machine
// without it.
#if defined(__AVX__) && TALVORINE_SSE2
#define TALVORINE_SIMD_FORM avx
#elif TALVORINE_SSE2
#define TALVORINE_SIMD_FORM sse2
#elif TALVORINE_NEON
#define TALVORINE_SIMD_FORM neon
#else
#define TALVORINE_SIMD_FORM portable
#endif

#include <cmath>
#include <cstdint>

namespace vashel::simd
{
inline namespace TALVORINE_SIMD_FORM
{
#if TALVORINE_SSE2

struct Float4
{
    __m128 v;

    static Float4 splat (float value) noexcept { return { _mm_set1_ps (value) }; }
    static Float4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 load (const float* values) noexcept { return { _mm_loadu_ps (values) }; }
    void store (float* values) const noexcept { _mm_storeu_ps (values, v); }
    float lane (int index) const noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, v);
        return values[index];
    }
};

struct Int4
{
    __m128i v;

    static Int4 splat (std::int32_t value) noexcept { return { _mm_set1_epi32 (value) }; }
    static Int4 load (const std::int32_t* values) noexcept
    {
        return { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (values)) };
    }
};

struct Double2
{
    __m128d v;

    static Double2 splat (double value) noexcept { return { _mm_set1_pd (value) }; }
    static Double2 set (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
    double lane (int index) const noexcept
    {
        alignas (16) double values[2];
        _mm_store_pd (values, v);
        return values[index];
    }
};

inline Float4 operator+ (Float4 a, Float4 b) noexcept
{
    return { _mm_add_ps (a.v, b.v) };
}
inline Float4 operator- (Float4 a, Float4 b) noexcept
{
    return { _mm_sub_ps (a.v, b.v) };
}
inline Float4 operator* (Float4 a, Float4 b) noexcept
{
    return { _mm_mul_ps (a.v, b.v) };
}
inline Float4 operator/ (Float4 a, Float4 b) noexcept
{
    return { _mm_div_ps (a.v, b.v) };
}
// b where either is NaN, as SSE's minps and maxps give it.
inline Float4 min (Float4 a, Float4 b) noexcept
{
    return { _mm_min_ps (a.v, b.v) };
}
inline Float4 max (Float4 a, Float4 b) noexcept
{
    return { _mm_max_ps (a.v, b.v) };
}

inline Float4 abs (Float4 a) noexcept
{
    return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) };
}
// Whether a < b in every lane; false where either is NaN.
inline bool allBelow (Float4 a, Float4 b) noexcept
{
    return _mm_movemask_ps (_mm_cmplt_ps (a.v, b.v)) == 0xf;
}

// Whether a == b in every lane.
inline bool allEqual (Int4 a, Int4 b) noexcept
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (a.v, b.v)) == 0xffff;
}

// Each lane rounded towards zero, as a cast to int rounds it.
inline Int4 truncate (Float4 a) noexcept
{
    return { _mm_cvttps_epi32 (a.v) };
}
inline Float4 toFloat (Int4 a) noexcept
{
    return { _mm_cvtepi32_ps (a.v) };
}
// values[i] and values[i + 1] for each lane's i, with i clamped to last - 1
// so that no read passes values[last]; a lane whose i is last gets
// values[last] in both.
inline void readPairs (const float* values, Int4 index, std::int32_t last, Float4& at, Float4& next) noexcept
{
    // The comparison gives -1 where the index is last.
    const __m128i atLast = _mm_cmpgt_epi32 (index.v, _mm_set1_epi32 (last - 1));
    alignas (16) std::int32_t starts[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (starts), _mm_add_epi32 (index.v, atLast));
    // An unaligned 8-byte load that may alias the floats.
    const auto pair = [&] (int k)
    { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (values + starts[k]))); };
    const __m128 low = _mm_movelh_ps (pair (0), pair (1)), high = _mm_movelh_ps (pair (2), pair (3));
    const __m128 firsts = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    next.v = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    const __m128 useNext = _mm_castsi128_ps (atLast);
    at.v = _mm_or_ps (_mm_and_ps (useNext, next.v), _mm_andnot_ps (useNext, firsts));
}

inline Double2 operator+ (Double2 a, Double2 b) noexcept
{
    return { _mm_add_pd (a.v, b.v) };
}
inline Double2 operator- (Double2 a, Double2 b) noexcept
{
    return { _mm_sub_pd (a.v, b.v) };
}
inline Double2 operator* (Double2 a, Double2 b) noexcept
{
    return { _mm_mul_pd (a.v, b.v) };
}

// Lanes 0 and 1 of a and of b, in that order.
inline Float4 lowHalves (Float4 a, Float4 b) noexcept
{
    return { _mm_movelh_ps (a.v, b.v) };
}
// Lanes 2 and 3 of a and of b, in that order.
inline Float4 highHalves (Float4 a, Float4 b) noexcept
{
    return { _mm_movehl_ps (b.v, a.v) };
}
// Lanes 0 and 1 twice.
inline Float4 lowHalfTwice (Float4 a) noexcept
{
    return { _mm_movelh_ps (a.v, a.v) };
}
// Lanes 2 and 3 twice.
inline Float4 highHalfTwice (Float4 a) noexcept
{
    return { _mm_movehl_ps (a.v, a.v) };
}

// Lanes 0 and 1 widened; the result's two doubles rounded into lanes 0 and 1
// (and repeated in lanes 2 and 3).
inline Double2 widenLow (Float4 a) noexcept
{
    return { _mm_cvtps_pd (a.v) };
}
inline Float4 narrowTwice (Double2 a) noexcept
{
    const __m128 low = _mm_cvtpd_ps (a.v);
    return { _mm_movelh_ps (low, low) };
}

#elif TALVORINE_NEON

struct Float4
{
    float32x4_t v;

    static Float4 splat (float value) noexcept { return { vdupq_n_f32 (value) }; }
    static Float4 set (float a, float b, float c, float d) noexcept
    {
        const float values[4] = { a, b, c, d };
        return load (values);
    }
    static Float4 load (const float* values) noexcept { return { vld1q_f32 (values) }; }
    void store (float* values) const noexcept { vst1q_f32 (values, v); }
    float lane (int index) const noexcept
    {
        float values[4];
        store (values);
        return values[index];
    }
};

struct Int4
{
    int32x4_t v;

    static Int4 splat (std::int32_t value) noexcept { return { vdupq_n_s32 (value) }; }
    static Int4 load (const std::int32_t* values) noexcept { return { vld1q_s32 (values) }; }
};

struct Double2
{
    float64x2_t v;

    static Double2 splat (double value) noexcept { return { vdupq_n_f64 (value) }; }
    static Double2 set (double a, double b) noexcept
    {
        const double values[2] = { a, b };
        return { vld1q_f64 (values) };
    }
    double lane (int index) const noexcept
    {
        double values[2];
        vst1q_f64 (values, v);
        return values[index];
    }
};

inline Float4 operator+ (Float4 a, Float4 b) noexcept
{
    return { vaddq_f32 (a.v, b.v) };
}
inline Float4 operator- (Float4 a, Float4 b) noexcept
{
    return { vsubq_f32 (a.v, b.v) };
}
inline Float4 operator* (Float4 a, Float4 b) noexcept
{
    return { vmulq_f32 (a.v, b.v) };
}
inline Float4 operator/ (Float4 a, Float4 b) noexcept
{
    return { vdivq_f32 (a.v, b.v) };
}
// b where either is NaN, as on x86 (NEON's own fmin would give the NaN).
inline Float4 min (Float4 a, Float4 b) noexcept
{
    return { vbslq_f32 (vcltq_f32 (a.v, b.v), a.v, b.v) };
}
inline Float4 max (Float4 a, Float4 b) noexcept
{
    return { vbslq_f32 (vcgtq_f32 (a.v, b.v), a.v, b.v) };
}

inline Float4 abs (Float4 a) noexcept
{
    return { vabsq_f32 (a.v) };
}
inline bool allBelow (Float4 a, Float4 b) noexcept
{
    return vminvq_u32 (vcltq_f32 (a.v, b.v)) != 0;
}

inline bool allEqual (Int4 a, Int4 b) noexcept
{
    return vminvq_u32 (vceqq_s32 (a.v, b.v)) != 0;
}

inline Int4 truncate (Float4 a) noexcept
{
    return { vcvtq_s32_f32 (a.v) };
}
inline Float4 toFloat (Int4 a) noexcept
{
    return { vcvtq_f32_s32 (a.v) };
}
inline void readPairs (const float* values, Int4 index, std::int32_t last, Float4& at, Float4& next) noexcept
{
    // All ones where the index is last: such a lane reads the pair before.
    const uint32x4_t atLast = vcgtq_s32 (index.v, vdupq_n_s32 (last - 1));
    std::int32_t starts[4];
    vst1q_s32 (starts, vaddq_s32 (index.v, vreinterpretq_s32_u32 (atLast)));
    const float32x4_t low = vcombine_f32 (vld1_f32 (values + starts[0]), vld1_f32 (values + starts[1]));
    const float32x4_t high = vcombine_f32 (vld1_f32 (values + starts[2]), vld1_f32 (values + starts[3]));
    next.v = vuzp2q_f32 (low, high);
    at.v = vbslq_f32 (atLast, next.v, vuzp1q_f32 (low, high));
}

inline Double2 operator+ (Double2 a, Double2 b) noexcept
{
    return { vaddq_f64 (a.v, b.v) };
}
inline Double2 operator- (Double2 a, Double2 b) noexcept
{
    return { vsubq_f64 (a.v, b.v) };
}
inline Double2 operator* (Double2 a, Double2 b) noexcept
{
    return { vmulq_f64 (a.v, b.v) };
}

inline Float4 lowHalves (Float4 a, Float4 b) noexcept
{
    return { vcombine_f32 (vget_low_f32 (a.v), vget_low_f32 (b.v)) };
}
inline Float4 highHalves (Float4 a, Float4 b) noexcept
{
    return { vcombine_f32 (vget_high_f32 (a.v), vget_high_f32 (b.v)) };
}
inline Float4 lowHalfTwice (Float4 a) noexcept
{
    return lowHalves (a, a);
}
inline Float4 highHalfTwice (Float4 a) noexcept
{
    return highHalves (a, a);
}

inline Double2 widenLow (Float4 a) noexcept
{
    return { vcvt_f64_f32 (vget_low_f32 (a.v)) };
}
inline Float4 narrowTwice (Double2 a) noexcept
{
    const float32x2_t narrow = vcvt_f32_f64 (a.v);
    return { vcombine_f32 (narrow, narrow) };
}

#else

struct Float4
{
    float v[4];

    static Float4 splat (float value) noexcept { return { { value, value, value, value } }; }
    static Float4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 load (const float* values) noexcept { return { { values[0], values[1], values[2], values[3] } }; }
    void store (float* values) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            values[i] = v[i];
    }
    float lane (int index) const noexcept { return v[index]; }
};

struct Int4
{
    std::int32_t v[4];

    static Int4 splat (std::int32_t value) noexcept { return { { value, value, value, value } }; }
    static Int4 load (const std::int32_t* values) noexcept
    {
        return { { values[0], values[1], values[2], values[3] } };
    }
};

struct Double2
{
    double v[2];

    static Double2 splat (double value) noexcept { return { { value, value } }; }
    static Double2 set (double a, double b) noexcept { return { { a, b } }; }
    double lane (int index) const noexcept { return v[index]; }
};

template <typename Operation> Float4 eachLane (Float4 a, Float4 b, Operation operation) noexcept
{
    return { { operation (a.v[0], b.v[0]), operation (a.v[1], b.v[1]), operation (a.v[2], b.v[2]),
               operation (a.v[3], b.v[3]) } };
}
template <typename Operation> Double2 eachLane (Double2 a, Double2 b, Operation operation) noexcept
{
    return { { operation (a.v[0], b.v[0]), operation (a.v[1], b.v[1]) } };
}

inline Float4 operator+ (Float4 a, Float4 b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x + y; });
}
inline Float4 operator- (Float4 a, Float4 b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x - y; });
}
inline Float4 operator* (Float4 a, Float4 b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x * y; });
}
inline Float4 operator/ (Float4 a, Float4 b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x / y; });
}
inline Float4 min (Float4 a, Float4 b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x < y ? x : y; });
}
inline Float4 max (Float4 a, Float4 b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x > y ? x : y; });
}

inline Float4 abs (Float4 a) noexcept
{
    return eachLane (a, a, [] (float x, float) { return std::abs (x); });
}
inline bool allBelow (Float4 a, Float4 b) noexcept
{
    return a.v[0] < b.v[0] && a.v[1] < b.v[1] && a.v[2] < b.v[2] && a.v[3] < b.v[3];
}

inline bool allEqual (Int4 a, Int4 b) noexcept
{
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] && a.v[3] == b.v[3];
}

inline Int4 truncate (Float4 a) noexcept
{
    return { { static_cast<std::int32_t> (a.v[0]), static_cast<std::int32_t> (a.v[1]),
               static_cast<std::int32_t> (a.v[2]), static_cast<std::int32_t> (a.v[3]) } };
}
inline Float4 toFloat (Int4 a) noexcept
{
    return { { static_cast<float> (a.v[0]), static_cast<float> (a.v[1]), static_cast<float> (a.v[2]),
               static_cast<float> (a.v[3]) } };
}
inline void readPairs (const float* values, Int4 index, std::int32_t last, Float4& at, Float4& next) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        const std::int32_t i = index.v[k];
        at.v[k] = values[i];
        next.v[k] = values[i < last ? i + 1 : last];
    }
}

inline Double2 operator+ (Double2 a, Double2 b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x + y; });
}
inline Double2 operator- (Double2 a, Double2 b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x - y; });
}
inline Double2 operator* (Double2 a, Double2 b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x * y; });
}

inline Float4 lowHalves (Float4 a, Float4 b) noexcept
{
    return { { a.v[0], a.v[1], b.v[0], b.v[1] } };
}
inline Float4 highHalves (Float4 a, Float4 b) noexcept
{
    return { { a.v[2], a.v[3], b.v[2], b.v[3] } };
}
inline Float4 lowHalfTwice (Float4 a) noexcept
{
    return lowHalves (a, a);
}
inline Float4 highHalfTwice (Float4 a) noexcept
{
    return { { a.v[2], a.v[3], a.v[2], a.v[3] } };
}

inline Double2 widenLow (Float4 a) noexcept
{
    return { { a.v[0], a.v[1] } };
}
inline Float4 narrowTwice (Double2 a) noexcept
{
    const auto l = static_cast<float> (a.v[0]), r = static_cast<float> (a.v[1]);
    return { { l, r, l, r } };
}

#endif

// Two Double2 side by side: the portable form of Double4 (dsp/SimdAvx.h),
// with the same arithmetic lane by lane.
struct DoublePair
{
    Double2 first, second;

    static DoublePair join (Double2 a, Double2 b) noexcept { return { a, b }; }
};

inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept
{
    return { a.first + b.first, a.second + b.second };
}
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept
{
    return { a.first - b.first, a.second - b.second };
}
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept
{
    return { a.first * b.first, a.second * b.second };
}
inline Double2 firstOf (DoublePair a) noexcept
{
    return a.first;
}
inline Double2 secondOf (DoublePair a) noexcept
{
    return a.second;
}

// Two Float4 side by side: the portable form of Float8 (dsp/SimdAvx.h), with
// the same arithmetic lane by lane. The ladder keeps both channels' four
// stages in one.
struct FloatPair
{
    Float4 low, high;

    static FloatPair splat (float value) noexcept { return { Float4::splat (value), Float4::splat (value) }; }
    static FloatPair join (Float4 a, Float4 b) noexcept { return { a, b }; }
};

template <typename Operation> FloatPair eachHalf (FloatPair a, FloatPair b, Operation operation) noexcept
{
    return { operation (a.low, b.low), operation (a.high, b.high) };
}

inline FloatPair operator+ (FloatPair a, FloatPair b) noexcept
{
    return eachHalf (a, b, [] (Float4 x, Float4 y) { return x + y; });
}
inline FloatPair operator- (FloatPair a, FloatPair b) noexcept
{
    return eachHalf (a, b, [] (Float4 x, Float4 y) { return x - y; });
}
inline FloatPair operator* (FloatPair a, FloatPair b) noexcept
{
    return eachHalf (a, b, [] (Float4 x, Float4 y) { return x * y; });
}
inline FloatPair operator/ (FloatPair a, FloatPair b) noexcept
{
    return eachHalf (a, b, [] (Float4 x, Float4 y) { return x / y; });
}
inline FloatPair min (FloatPair a, FloatPair b) noexcept
{
    return eachHalf (a, b, [] (Float4 x, Float4 y) { return min (x, y); });
}
inline FloatPair max (FloatPair a, FloatPair b) noexcept
{
    return eachHalf (a, b, [] (Float4 x, Float4 y) { return max (x, y); });
}
inline FloatPair abs (FloatPair a) noexcept
{
    return { abs (a.low), abs (a.high) };
}
inline bool allBelow (FloatPair a, FloatPair b) noexcept
{
    return allBelow (a.low, b.low) && allBelow (a.high, b.high);
}
inline Float4 lowOf (FloatPair a) noexcept
{
    return a.low;
}
inline Float4 highOf (FloatPair a) noexcept
{
    return a.high;
}
// The low or the high half in both halves.
inline FloatPair bothLow (FloatPair a) noexcept
{
    return { a.low, a.low };
}
inline FloatPair bothHigh (FloatPair a) noexcept
{
    return { a.high, a.high };
}
// lowHalfTwice and highHalfTwice in each half.
inline FloatPair lowHalfTwice (FloatPair a) noexcept
{
    return { lowHalfTwice (a.low), lowHalfTwice (a.high) };
}
inline FloatPair highHalfTwice (FloatPair a) noexcept
{
    return { highHalfTwice (a.low), highHalfTwice (a.high) };
}
} // namespace TALVORINE_SIMD_FORM
} // namespace vashel::simd
