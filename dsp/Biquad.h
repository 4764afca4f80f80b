#pragma once

// One second-order section with its state, in transposed direct form II, for
// any value type: the scalar anti-alias filter, the stereo lanes and the AVX
// pairs all step through this one piece of arithmetic.
template <typename Value> struct Biquad
{
    // Runs one sample through the section and returns its output.
    Value step (Value u) noexcept
    {
        const Value y = b0 * u + z1;
        z1 = b1 * u - a1 * y + z2;
        z2 = b2 * u - a2 * y;
        return y;
    }

    void reset() noexcept { z1 = z2 = Value{}; }

    Value b0{}, b1{}, b2{}, a1{}, a2{}, z1{}, z2{};
};
