#pragma once

#include "dsp/ChunkCapacity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A ramp covers the largest chunk.
inline constexpr int kRampCapacity = kChunkCapacity;

// Where smoothers write their glides, one value per sample, for their stage
// to read. Every stage reads its ramps within the call that writes them, so
// the smoothers of stages that run one after another share a few ramps
// (SharedRamps) instead of owning one each. A ramp knows the value it holds
// throughout, if it holds one, so that a steady smoother that finds its value
// there writes nothing, and one that finds another's writes its own again.
class SharedRamp
{
public:
    using Values = std::array<float, kRampCapacity>;

    const Values& values() const noexcept { return data; }
    // The values for a glide to write; afterwards the ramp holds no one value.
    Values& valuesForGlide() noexcept
    {
        heldLength = 0;
        return data;
    }
    // Makes the first count entries value, unless they hold it already.
    void hold (float value, int count) noexcept
    {
        if (count > heldLength || ! sameBits (value, heldValue))
            fill (value, count);
    }
    // Lets a test mark the values behind the ramp's back.
    Values& valuesForTesting() noexcept { return data; }

private:
    // Bits, not values: a -0 must not pass for 0.
    static bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x = 0, y = 0;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }
    void fill (float value, int count) noexcept;

    Values data{};
    float heldValue = 0.0f;
    int heldLength = kRampCapacity;
};

// The ramps of the seven controls the routing reads, which the filter's
// feedback and five response weights share.
inline constexpr std::size_t kSharedRamps = 7;

// The ramps that the smoothers of one instance share.
using SharedRamps = std::array<SharedRamp, kSharedRamps>;
