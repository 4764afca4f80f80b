/*
 * Writes the constant that hold found missing.
 */
#include "dsp/SharedRamp.h"

#include <algorithm>

void SharedRamp::fill (float value, int count) noexcept
{
    // Unchecked: count must not exceed kRampCapacity.
    std::fill_n (data.begin(), count, value);
    heldValue = value;
    heldLength = count;
}
