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
    values.fill (value);
}

void ParameterSmoother::glide (int numSamples)
{
    // A glide that stalled for a whole call filled its whole ramp with the
    // value it repeats, and would only write it again.
    if (stalled)
        return;

    if (std::abs (targetValue - currentValue) < kTargetTolerance)
    {
        active = false;
        currentValue = targetValue;
        values.fill (targetValue);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float next = onePoleStep (currentValue, targetValue, step);
        // A step that rounds to nothing repeats forever: the glide has
        // stalled short of the settle tolerance. The rest is that value.
        if (std::equal_to<float>() (next, currentValue))
        {
            stalled = i == 0;
            std::fill (values.begin() + i, stalled ? values.end() : values.begin() + numSamples, currentValue);
            return;
        }
        currentValue = next;
        values[static_cast<size_t> (i)] = currentValue;
    }
}
