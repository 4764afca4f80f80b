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
    }
}

void ParameterSmoother::reset (float value)
{
    setTarget (value);
    currentValue = value;
    values.fill (value);
}

void ParameterSmoother::process (int numSamples)
{
    if (! active)
        return;

    if (std::abs (targetValue - currentValue) < kTargetTolerance)
    {
        active = false;
        currentValue = targetValue;
        values.fill (targetValue);
    }

    stalled = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const float next = onePoleStep (currentValue, targetValue, step);
        // A step that rounds to nothing repeats forever: the glide has
        // stalled short of the settle tolerance. The rest is that value.
        if (std::equal_to<float>() (next, currentValue))
        {
            std::fill (values.begin() + i, values.begin() + numSamples, currentValue);
            stalled = i == 0;
            return;
        }
        currentValue = next;
        values[static_cast<size_t> (i)] = currentValue;
    }
}
