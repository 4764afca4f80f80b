#pragma once

// What the filter's reference chunk path and its stereo kernel share: the
// ladder's constants and the gathering of the anti-alias sections of several
// channels into the lanes of one; and for the reference, which runs each
// stage over a buffer, the zero stuffing that raises a chunk to the ladder's
// rate and the reading of every factor-th sub-sample that lowers it again.

#include "dsp/Biquad.h"

#include <cstddef>

inline constexpr float kLadderPi = 3.1415927f;
// Each stage's state saturates as tanh (x + bias) - biasOffset: a slight
// bias, and tanh (bias) in single precision as the offset, so that a silent
// ladder stays at zero.
inline constexpr float kLadderBias = 0.001f;
inline constexpr float kLadderBiasOffset = 0.0009999997f;

// The first of each input sample's factor sub-samples carries stuffed (i),
// the input raised by the factor to keep the pass-band level; the others are
// zero.
template <typename Wide, typename Stuffed>
void stuffZeros (Wide* buffer, std::size_t numSamples, std::size_t factor, Stuffed stuffed) noexcept
{
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const Wide value = stuffed (i);
        for (std::size_t j = 0; j < factor; ++j)
            buffer[i * factor + j] = j == 0 ? value : Wide{};
    }
}

// Calls take (i, value) with the first sub-sample of each input sample: the
// decimation filter has removed what would alias.
template <typename Wide, typename Take>
void takeFirstSubSamples (const Wide* buffer, std::size_t numSamples, std::size_t factor, Take take) noexcept
{
    for (std::size_t i = 0; i < numSamples; ++i)
        take (i, buffer[i * factor]);
}

// One section with every lane's coefficients and delays: join (member) puts
// that member of each lane's section into the lanes of one Value.
template <typename Value, typename Join> Biquad<Value> gatherSection (Join join) noexcept
{
    using Section = Biquad<double>;
    return { join (&Section::b0), join (&Section::b1), join (&Section::b2), join (&Section::a1),
             join (&Section::a2), join (&Section::z1), join (&Section::z2) };
}

// The way back for the delays, the only part a section changes: scatter
// (member, value) writes each lane of value to that member of its section.
template <typename Value, typename Scatter> void scatterDelays (const Biquad<Value>& section, Scatter scatter) noexcept
{
    scatter (&Biquad<double>::z1, section.z1);
    scatter (&Biquad<double>::z2, section.z2);
}
