#include "dsp/EnvelopeFollower.h"

namespace
{
constexpr float kDetectorGain = 16.0f;
constexpr float kDetectorCeiling = 0.5011872f; // 10^-0.3
constexpr float kPostGain = 2.0f;
} // namespace

void EnvelopeFollower::prepare (float internalRate)
{
    inverseRate = 1.0f / internalRate;
    state = 0.0f;
    attackRateSmoother.prepare (internalRate);
    releaseRateSmoother.prepare (internalRate);
    postGainSmoother.prepare (internalRate);
    inputGain = kDetectorGain;
    ceiling = kDetectorCeiling;
    postGainSmoother.setTarget (kPostGain);
}
