#include "processor/ParameterSmoother.h"

#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Changes this small are inaudible; ignoring them keeps idle smoothers idle.
constexpr float kTargetTolerance = 0.0001f;
} // namespace

void ParameterSmoother::prepare (float rate)
{
    sampleRate = rate;
    coefficient = onePoleCoefficient (cutoffHz, sampleRate);
    reset (target);
}

void ParameterSmoother::setTarget (float value)
{
    // Written so that a NaN compares false and is dropped.
    if (std::abs (target - value) > kTargetTolerance)
    {
        target = value;
        active = true;
    }
}

void ParameterSmoother::reset (float value)
{
    setTarget (value);
    current = value;
    ramp.fill (value);
}

void ParameterSmoother::process (int numSamples)
{
    if (! active)
        return;

    if (std::abs (target - current) < kTargetTolerance)
    {
        active = false;
        current = target;
        ramp.fill (target);
    }

    stalled = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const float next = (target - current) * coefficient + current;
        // A step that rounds to nothing repeats forever: the glide has
        // stalled short of the settle tolerance. The rest is that value.
        if (std::equal_to<float>() (next, current))
        {
            std::fill (ramp.begin() + i, ramp.begin() + numSamples, current);
            stalled = i == 0;
            return;
        }
        current = next;
        ramp[static_cast<size_t> (i)] = current;
    }
}
