#include "processor/ParameterSmoother.h"

#include "dsp/OnePole.h"

#include <cmath>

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

    for (int i = 0; i < numSamples; ++i)
    {
        current = (target - current) * coefficient + current;
        ramp[static_cast<size_t> (i)] = current;
    }
}
