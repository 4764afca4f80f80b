#pragma once

#include "dsp/Simd.h"

namespace vashel::simd
{
inline namespace TALVORINE_SIMD_FORM
{
// tanh of every lane of a Float4, FloatPair or Float8 to within two units in
// the last place (one below |x| = 1, where the ladder's states mostly live),
// free of library calls.
// A rational function gives h = tanh (x / 2) as x/2 plus a small correction,
// and tanh x = 2h - 2h * h^2 / (1 + h^2) finishes it; both forms add their
// rounding only to small terms, so arguments near zero, such as the ladder's
// bias, come out as the library gives them. Coefficients from
// tools/fit-tanh.py.
template <typename Floats> Floats generalTanh (Floats x) noexcept
{
    // tanh rounds to 1 in single precision from 9.02 up; from here the
    // formula gives exactly 1.
    constexpr float kLimit = 9.5f;
    constexpr float n0 = -0.0416666642f, n1 = -0.000656243239f, n2 = -1.75136972e-06f, n3 = -2.27597507e-11f;
    constexpr float q1 = 0.115749829f, q2 = 0.00149797078f, q3 = 3.65146229e-06f;

    const auto c = [] (float value) { return Floats::splat (value); };
    x = min (max (x, c (-kLimit)), c (kLimit));
    const Floats t = x * x;
    // Estrin's scheme: shorter chains of dependent steps than Horner's, so
    // the ladder's state loop waits less for each tanh.
    const Floats t2 = t * t;
    const Floats n = (c (n3) * t + c (n2)) * t2 + (c (n1) * t + c (n0));
    const Floats q = (c (q3) * t + c (q2)) * t2 + (c (q1) * t + c (1.0f));
    const Floats h = c (0.5f) * x + x * t * n / q;
    const Floats h2 = h * h;
    const Floats twoH = h + h;
    return twoH - twoH * h2 / (c (1.0f) + h2);
}

// The same within the same bound, faster where every lane is below 1 in
// magnitude, as the ladder's arguments mostly are: there tanh x = x + x t
// S(t) / R(t) needs one division instead of two in sequence. Coefficients
// from tools/fit-tanh.py.
template <typename Floats> Floats fastTanh (Floats x) noexcept
{
    const auto c = [] (float value) { return Floats::splat (value); };
    if (! allBelow (abs (x), c (1.0f)))
        return generalTanh (x);
    constexpr float s0 = -0.333333313f, s1 = -0.0146861374f;
    constexpr float r1 = 0.44405821f, r2 = 0.0157191865f;
    const Floats t = x * x;
    const Floats s = c (s1) * t + c (s0);
    const Floats r = (c (r2) * t) * t + (c (r1) * t + c (1.0f));
    return x + x * t * s / r;
}
} // namespace TALVORINE_SIMD_FORM
} // namespace vashel::simd
