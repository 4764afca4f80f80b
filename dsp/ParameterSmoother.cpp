#include "dsp/ParameterSmoother.h"

#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Changes this small are inaudible; ignoring them keeps idle smoothers idle.
constexpr float kTargetTolerance = 0.0001f;
} // namespace

void ParameterSmoother::prepare (float newRate)
{
    step = onePoleCoefficient (kCutoffHz, newRate);
    reset (targetValue);
}

void ParameterSmoother::setTarget (float value)
{
    // Written so that a NaN compares false and is dropped.
    if (std::abs (targetValue - value) > kTargetTolerance)
    {
        targetValue = value;
        active = true;
        stalled = false;
    }
}

void ParameterSmoother::reset (float value)
{
    setTarget (value);
    currentValue = value;
    stalled = false;
    shared->hold (value, kRampCapacity);
}

template <bool writesRamp> void ParameterSmoother::glide (int numSamples)
{
    if (std::abs (targetValue - currentValue) < kTargetTolerance)
    {
        active = false;
        currentValue = targetValue;
        if constexpr (writesRamp)
            shared->hold (targetValue, kRampCapacity);
        return;
    }

    float* values = writesRamp ? shared->valuesForGlide().data() : nullptr;
    for (int i = 0; i < numSamples; ++i)
    {
        const float next = onePoleStep (currentValue, targetValue, step);
        // A step that rounds to nothing repeats forever: the glide has
        // stalled short of the settle tolerance. The rest is that value, and
        // a glide that stalls from its first step holds it throughout.
        if (std::equal_to<float>() (next, currentValue))
        {
            stalled = i == 0;
            if constexpr (writesRamp)
            {
                if (stalled)
                    shared->hold (currentValue, kRampCapacity);
                else
                    std::fill (values + i, values + numSamples, currentValue);
            }
            return;
        }
        currentValue = next;
        if constexpr (writesRamp)
            values[i] = currentValue;
    }
}

template void ParameterSmoother::glide<true> (int);
template void ParameterSmoother::glide<false> (int);
