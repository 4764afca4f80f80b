/*
 * Holds one channel's filter state: glides for the feedback and mix weights, the four ladder
 * stages and two anti-alias filters. computeResponseWeights turns colour and slope into five
 * weights, which setResponseWeights takes as glide targets. Once prepared, a chunk needs
 * advanceSmoothers before the kernel reads the ramps, or skipSmoothers when the filter does not
 * run. Other methods clear the state or tell whether it is finite, faint or able to ring unaided.
 */
#include "dsp/FilterState.h"

#include <algorithm>
#include <cmath>

namespace
{
// The ladder runs at 88200 Hz or above.
constexpr float kMinimumOversampledRate = 88200.0f;
// Anti-alias edges relative to the filter's rate: 20000 and 22049 Hz at 44100 Hz.
constexpr float kPassEdgeRatio = 0.45351473f;
constexpr float kStopEdgeRatio = 0.49997732f;
constexpr int kColourRows = 5;
constexpr int kSlopeColumns = 4;

// Weights of input and stages 1..4 per colour row (low-pass, two band-pass
// blends, band-pass, high-pass) and slope column. Odd stages invert, hence
// the signs.
constexpr std::array<std::array<ResponseWeights, kSlopeColumns>, kColourRows> responseGrid{ {
    { { { 0, -1, 0, 0, 0 }, { 0, 0, 1, 0, 0 }, { 0, 0, 0, -1, 0 }, { 0, 0, 0, 0, 1 } } },
    { { { 0, -1.75f, -1.5f, 0, 0 },
        { 0, 0, 2.2f, 1.95f, 0 },
        { 0, 0, 3.0f, 5.75f, 3.0f },
        { 0, 0, 0, -2.325f, -2.075f } } },
    { { { 0, -2, -2, 0, 0 }, { 0, 0, 2.6f, 2.6f, 0 }, { 0, 0, 4, 8, 4 }, { 0, 0, 0, -3.1f, -3.1f } } },
    { { { 0.25f, -1.25f, -1.5f, 0, 0 },
        { 0.25f, 0.5f, 2.2f, 1.95f, 0 },
        { 0.25f, 0.75f, 3.75f, 6.25f, 3.0f },
        { 0.25f, 1.0f, 1.5f, -1.325f, -2.075f } } },
    { { { 1, 1, 0, 0, 0 }, { 1, 2, 1, 0, 0 }, { 1, 3, 3, 1, 0 }, { 1, 4, 6, 4, 1 } } },
} };

struct GridPosition
{
    size_t index, next;
    float fraction;
};

// On the last entry next equals index, so the blend stays inside the grid: position 4 with last 4
// gives 4, 4 and fraction 0. Only the indices are clamped, so position must not be negative.
GridPosition gridPosition (float position, int last)
{
    const int index = std::clamp (static_cast<int> (std::floor (position)), 0, last);
    const int next = std::min (index, last - 1) + 1;
    return { static_cast<size_t> (index), static_cast<size_t> (next), position - static_cast<float> (index) };
}
// Ramp 0 carries the feedback, so the weights start at ramp 1.
static_assert (1 + kNumResponseWeights <= kSharedRamps);

std::array<ParameterSmoother, kNumResponseWeights> weightGlides (SharedRamps& ramps) noexcept
{
    return { ParameterSmoother (ramps[1]), ParameterSmoother (ramps[2]), ParameterSmoother (ramps[3]),
             ParameterSmoother (ramps[4]), ParameterSmoother (ramps[5]) };
}
} // namespace

FilterState::FilterState (SharedRamps& ramps) noexcept : feedback (ramps[0]), weights (weightGlides (ramps)) {}

ResponseWeights computeResponseWeights (float colour, float slope) noexcept
{
    // Colour 0.125 lands at row 0.5; with slope 0 the weights are halfway between the first two
    // rows: 0, -1.375, -0.75, 0, 0.
    const auto row = gridPosition (colour * 4.0f, kColourRows - 1);
    const auto column = gridPosition (slope * 0.33333334f * 3.0f, kSlopeColumns - 1);
    const float fr = row.fraction;
    const float fc = column.fraction;

    ResponseWeights weights{};
    for (size_t n = 0; n < kNumResponseWeights; ++n)
    {
        const float atColumn =
            (1.0f - fr) * responseGrid[row.index][column.index][n] + fr * responseGrid[row.next][column.index][n];
        const float atNextColumn =
            (1.0f - fr) * responseGrid[row.index][column.next][n] + fr * responseGrid[row.next][column.next][n];
        weights[n] = (1.0f - fc) * atColumn + fc * atNextColumn;
    }
    return weights;
}

float antiAliasPassEdge (float rate) noexcept
{
    return kPassEdgeRatio * rate;
}

float antiAliasStopEdge (float rate) noexcept
{
    return kStopEdgeRatio * rate;
}

void FilterState::prepare (float rate)
{
    // Rounding up keeps the factor whole: 48000 Hz gives 2 and a ladder at 96000 Hz, 96000 Hz
    // gives 1. The rate must be above zero.
    const float factor = std::ceil (kMinimumOversampledRate / rate);
    ladderFactor = static_cast<std::uint64_t> (factor);
    ladderRate = factor * rate;
    inverseLadderRate = 1.0f / ladderRate;

    feedback.prepare (ladderRate);
    for (auto& weight : weights)
        weight.prepare (ladderRate);

    const float passEdge = antiAliasPassEdge (rate);
    const float stopEdge = antiAliasStopEdge (rate);
    // Both filters run on sub-samples, hence the ladder rate, but their edges follow the input
    // rate, keeping the stop edge just under half of it.
    interpolator.design (ladderRate, passEdge, stopEdge);
    decimator.design (ladderRate, passEdge, stopEdge);

    reset();
}

void FilterState::setFeedback (float value) noexcept
{
    feedback.setTarget (value);
}

void FilterState::setResponseWeights (const ResponseWeights& values) noexcept
{
    // Each weight drops NaN and tiny changes by itself, so one may keep its old target while the
    // others move.
    for (size_t w = 0; w < kNumResponseWeights; ++w)
        weights[w].setTarget (values[w]);
}

void FilterState::advanceSmoothers (int numSamples) noexcept
{
    feedback.process (numSamples);
    for (auto& weight : weights)
        weight.process (numSamples);
}

void FilterState::skipSmoothers (int numSamples) noexcept
{
    feedback.skip (numSamples);
    for (auto& weight : weights)
        weight.skip (numSamples);
}

void FilterState::reset() noexcept
{
    stages.fill (0.0f);
    interpolator.reset();
    decimator.reset();
}

void FilterState::recoverNonFiniteState() noexcept
{
    // A finite value times zero adds zero, while an infinity or NaN turns the whole sum into NaN,
    // so one test covers all stages.
    float zeroUnlessNonFinite = 0.0f;
    for (const float s : stages)
        zeroUnlessNonFinite += s * 0.0f;
    if (! std::isfinite (zeroUnlessNonFinite) || ! interpolator.stateIsFinite() || ! decimator.stateIsFinite())
        reset();
}

bool FilterState::isQuietWithin (float level) const noexcept
{
    bool quiet = true;
    // A NaN stage compares false and so counts as not quiet.
    for (const float s : stages)
        quiet &= std::abs (s) <= level;
    return quiet && interpolator.isQuietWithin (level) && decimator.isQuietWithin (level);
}

bool FilterState::maySingAlone() const noexcept
{
    // The glide moves between these two values, so testing both ends covers a feedback still
    // falling from 4 as well as one rising to it.
    return feedback.current() >= kSelfOscillationFeedback || feedback.target() >= kSelfOscillationFeedback;
}
