#pragma once

// The filter's fast signal path for one chunk of one or both channels: one
// loop over the oversampled chunk that runs, for each sub-sample t, the
// interpolation filter on t, the ladder on t - 2 and the decimation filter on
// t - 3. The ladder's feedback makes each of its sub-samples wait for the one
// before, while the filters wait only for their own states, so their
// arithmetic fills that time.
//
// The ladder solves the same four zero-delay stages as the reference
// (dsp/LadderKernel.h), rearranged so that its feedback loop is short:
// everything the states and the input do to the next saturation's arguments
// z is one matrix A and one vector B per input sample, computed a sample
// ahead, off the loop. The saturation tanh z = linear + rest (splitTanh) has
// a linear part that is z itself where |z| < 1, so the next arguments
//
//   z' = A (linear - biasOffset) + B x' + bias  +  A rest
//
// start on their first term while rest's division runs: the loop per
// sub-sample is that division, the broadcast of four lanes, a multiply and an
// adder tree. The result differs from the reference by rounding and by the
// vector tanh alone.
//
// StereoFilter.cpp builds it for SSE2 and dsp/FilterKernelAvx.cpp for AVX;
// Simd.h puts each build in its own namespace.

#include "dsp/FastTanh.h"
#include "dsp/FilterChunk.h"
#include "dsp/FilterState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace vashel::simd
{
inline namespace TALVORINE_SIMD_FORM
{
// Both channels: Stages holds the left channel's four ladder stages in its
// low half and the right's in its high half (Float8 with AVX, else
// FloatPair); Filters holds both anti-alias filters of both channels,
// interpolation left and right, then decimation left and right (Double4 with
// AVX, else DoublePair).
template <typename FiltersType, typename StagesType> struct StereoLanes
{
    static constexpr std::size_t channels = 2;
    using Filters = FiltersType;
    using Stages = StagesType;

    // One sub-sample of each channel, left in lane 0 and right in lane 1.
    static Filters join (Double2 interpolated, Double2 decimated) noexcept
    {
        return Filters::join (interpolated, decimated);
    }
    static Double2 interpolated (Filters filters) noexcept { return firstOf (filters); }
    static Double2 decimated (Filters filters) noexcept { return secondOf (filters); }

    static Stages gather (const std::array<Float4, channels>& perChannel) noexcept
    {
        return Stages::join (perChannel[0], perChannel[1]);
    }
    static Float4 channelOf (Stages stages, std::size_t channel) noexcept
    {
        return channel == 0 ? lowOf (stages) : highOf (stages);
    }
    // Lane c of perChannel in the four lanes of channel c.
    static Stages spread (Float4 perChannel) noexcept
    {
        return Stages::join (broadcast<0> (perChannel), broadcast<1> (perChannel));
    }
    // Each channel's four lanes as (v0 + v2) + (v1 + v3), channel c in lane c.
    static Float4 sumEach (Stages stages) noexcept
    {
        const Float4 left = lowOf (stages), right = highOf (stages);
        const Float4 pairs = lowHalves (left, right) + highHalves (left, right);
        return evenLanes (pairs) + oddLanes (pairs);
    }
};

// One channel: its four ladder stages in a Float4, and its interpolation and
// decimation filters side by side in a Double2, so that nothing waits on an
// idle lane.
struct MonoLanes
{
    static constexpr std::size_t channels = 1;
    using Filters = Double2;
    using Stages = Float4;

    // Lane 1 of a sub-sample stays 0.
    static Filters join (Double2 interpolated, Double2 decimated) noexcept
    {
        return lowLanes (interpolated, decimated);
    }
    static Double2 interpolated (Filters filters) noexcept { return lowLanes (filters, Double2::splat (0.0)); }
    static Double2 decimated (Filters filters) noexcept { return highLanes (filters, Double2::splat (0.0)); }

    static Stages gather (const std::array<Float4, channels>& perChannel) noexcept { return perChannel[0]; }
    static Float4 channelOf (Stages stages, std::size_t) noexcept { return stages; }
    static Stages spread (Float4 perChannel) noexcept { return broadcast<0> (perChannel); }
    // Lane 0 as StereoLanes sums a channel.
    static Float4 sumEach (Stages stages) noexcept
    {
        const Float4 pairs = stages + highHalfTwice (stages);
        return pairs + oddLanes (pairs);
    }
};

// The ladder's feedback and response weights of one channel for each input
// sample of a chunk.
struct LadderControls
{
    template <std::size_t channels> using States = std::array<FilterState*, channels>;

    // Read from the ramps while any glide runs.
    template <std::size_t channels> struct Gliding
    {
        float feedback (std::size_t c, std::size_t i) const noexcept { return states[c]->feedback.ramp()[i]; }
        float weight (std::size_t n, std::size_t c, std::size_t i) const noexcept
        {
            return states[c]->weights[n].ramp()[i];
        }
        States<channels> states;
    };

    // Constants for the chunk.
    template <std::size_t channels> struct Steady
    {
        float feedback (std::size_t c, std::size_t) const noexcept { return k[c]; }
        float weight (std::size_t n, std::size_t c, std::size_t) const noexcept { return w[c][n]; }
        std::array<float, channels> k;
        std::array<std::array<float, kNumResponseWeights>, channels> w;
    };

    // Calls run (controls) with Gliding or Steady controls.
    template <std::size_t channels, typename Run> static void select (const States<channels>& states, Run run) noexcept
    {
        bool gliding = false;
        for (const auto* state : states)
        {
            gliding = gliding || ! state->feedback.isSteady();
            for (const auto& weight : state->weights)
                gliding = gliding || ! weight.isSteady();
        }
        if (gliding)
        {
            run (Gliding<channels>{ states });
            return;
        }
        // Steady ramps hold one value throughout.
        Steady<channels> steady{};
        for (std::size_t c = 0; c < channels; ++c)
        {
            steady.k[c] = states[c]->feedback.ramp()[0];
            for (std::size_t n = 0; n < kNumResponseWeights; ++n)
                steady.w[c][n] = states[c]->weights[n].ramp()[0];
        }
        run (steady);
    }
};

template <typename Lanes> class FilterKernel
{
public:
    static constexpr std::size_t channels = Lanes::channels;
    using States = std::array<FilterState*, channels>;
    using Samples = std::array<float*, channels>;
    using Cutoffs = std::array<const float*, channels>;
    using Filters = typename Lanes::Filters;
    using Stages = typename Lanes::Stages;

    // Whether a channel's anti-alias filters fit the kernel: the elliptic
    // designs have one section at 88.2 kHz and above, six or seven below.
    static bool fits (const FilterState& state) noexcept
    {
        const std::size_t sections = state.interpolator.sections.size();
        return (sections == 1 || sections == 6 || sections == 7) && sections == state.decimator.sections.size();
    }

    // Filters numSamples samples of each channel in place after the
    // smoothers have produced their ramps. The channels share one rate and
    // fit; buffer holds numSamples * ladderFactor values.
    static void process (const States& states, const Samples& samples, const Cutoffs& cutoffs, int numSamples,
                         Double2* buffer) noexcept
    {
        if (numSamples < 1)
            return;
        const auto n = static_cast<std::size_t> (numSamples);
        const std::size_t factor = states[0]->ladderFactor;

        const Float4 gain = Float4::splat (static_cast<float> (factor));
        stuffZeros (buffer, n, factor, [&] (std::size_t i) { return widenLow (gain * channelLanes (samples, i)); });

        const auto filter = [&] (auto sections)
        {
            AntiAliasFilters<decltype (sections)::value> filters (states);
            LadderControls::select (states,
                                    [&] (const auto& controls)
                                    {
                                        Ladder<std::decay_t<decltype (controls)>> ladder (states, cutoffs, controls, n);
                                        run (filters, ladder, buffer, n * factor);
                                        ladder.storeStates (states);
                                    });
            filters.storeStates (states);
        };
        // The cascade's loops run a count known when compiling.
        switch (states[0]->interpolator.sections.size())
        {
        case 1:
            filter (std::integral_constant<std::size_t, 1>{});
            break;
        case 6:
            filter (std::integral_constant<std::size_t, 6>{});
            break;
        default:
            filter (std::integral_constant<std::size_t, 7>{});
            break;
        }

        takeFirstSubSamples (buffer, n, factor,
                             [&] (std::size_t i, Double2 value)
                             {
                                 const Float4 out = narrowTwice (value);
                                 for (std::size_t c = 0; c < channels; ++c)
                                     samples[c][i] = out.lane (static_cast<int> (c));
                             });
    }

private:
    // Sample i of each channel in lane c; lanes without a channel are 0.
    static Float4 channelLanes (const Samples& samples, std::size_t i) noexcept
    {
        if constexpr (channels == 2)
            return Float4::set (samples[0][i], samples[1][i], 0.0f, 0.0f);
        else
            return Float4::set (samples[0][i], 0.0f, 0.0f, 0.0f);
    }

    // Both anti-alias filters of every channel, section by section.
    template <std::size_t count> class AntiAliasFilters
    {
    public:
        explicit AntiAliasFilters (const States& states) noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
                sections[s] = gatherSection<Filters> (
                    [&] (double Biquad<double>::*member)
                    {
                        const auto lanes = [&] (AntiAliasFilter FilterState::*filter)
                        {
                            const double left = (states[0]->*filter).sections[s].*member;
                            return Double2::set (left, channels == 2 ? (states[channels - 1]->*filter).sections[s].*member
                                                                     : 0.0);
                        };
                        return Lanes::join (lanes (&FilterState::interpolator), lanes (&FilterState::decimator));
                    });
        }

        Filters step (Filters u) noexcept
        {
            // Kept a loop, so that the sections' delays stay in memory and
            // the ladder keeps the registers: measured a little faster than
            // the unrolled cascade.
#pragma GCC unroll 1
            for (std::size_t s = 0; s < count; ++s)
                u = sections[s].step (u);
            return u;
        }

        // One filter alone; the other one's delays stay as they were.
        Double2 interpolate (Double2 u) noexcept
        {
            const auto before = sections;
            const Filters out = step (Lanes::join (u, Double2::splat (0.0)));
            keepDelays (before, [] (Filters now, Filters was) { return Lanes::join (Lanes::interpolated (now),
                                                                                     Lanes::decimated (was)); });
            return Lanes::interpolated (out);
        }
        Double2 decimate (Double2 u) noexcept
        {
            const auto before = sections;
            const Filters out = step (Lanes::join (Double2::splat (0.0), u));
            keepDelays (before, [] (Filters now, Filters was) { return Lanes::join (Lanes::interpolated (was),
                                                                                     Lanes::decimated (now)); });
            return Lanes::decimated (out);
        }

        void storeStates (const States& states) const noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
                scatterDelays (sections[s],
                               [&] (double Biquad<double>::*member, Filters value)
                               {
                                   for (std::size_t c = 0; c < channels; ++c)
                                   {
                                       const auto lane = static_cast<int> (c);
                                       states[c]->interpolator.sections[s].*member =
                                           Lanes::interpolated (value).lane (lane);
                                       states[c]->decimator.sections[s].*member = Lanes::decimated (value).lane (lane);
                                   }
                               });
        }

    private:
        using Sections = std::array<Biquad<Filters>, count>;

        template <typename Merge> void keepDelays (const Sections& before, Merge merge) noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
            {
                sections[s].z1 = merge (sections[s].z1, before[s].z1);
                sections[s].z2 = merge (sections[s].z2, before[s].z2);
            }
        }

        Sections sections{};
    };

    // What one input sample's sub-samples need: the matrix A by columns,
    // the input's column B, and the response mix.
    struct Coefficients
    {
        std::array<Stages, 4> toStages;
        Stages fromInput, halfWeights;
        Float4 inputWeights;
    };

    template <typename Controls> class Ladder
    {
    public:
        Ladder (const States& states, const Cutoffs& cutoffChannels, const Controls& ladderControls,
                std::size_t numSamples) noexcept :
            cutoffs (cutoffChannels),
            controls (ladderControls), factor (states[0]->ladderFactor), count (numSamples),
            bias (Stages::splat (kLadderBias)), biasOffset (Stages::splat (kLadderBiasOffset)),
            zero (Stages::splat (0.0f))
        {
            for (std::size_t c = 0; c < channels; ++c)
                gScale[c] = states[c]->inverseLadderRate;
            std::array<Float4, channels> stages;
            for (std::size_t c = 0; c < channels; ++c)
                stages[c] = Float4::load (states[c]->stages.data());
            // The stored states enter as the linear part.
            linear = Lanes::gather (stages);
            rest = zero;
            next = coefficientsAt (0);
        }

        // One sub-sample in place; the first of an input sample's sub-samples
        // takes its coefficients and works out the next sample's.
        void step (Double2& value) noexcept
        {
            if (subSample == 0)
            {
                now = next;
                if (sample + 1 < count)
                    next = coefficientsAt (sample + 1);
            }
            if (++subSample == factor)
            {
                subSample = 0;
                ++sample;
            }

            const Float4 x = narrowTwice (value);
            const Stages s = linear + rest;
            const Stages z = combine (now.toStages, s) + (now.fromInput * Lanes::spread (x) + bias);
            // Each stage's output is y = ((z - bias) + s) / 2, s = linear + rest.
            const Stages twiceOutputs = (z - bias) + s;
            const Float4 out = now.inputWeights * x + Lanes::sumEach (now.halfWeights * twiceOutputs);

            const auto saturated = splitTanh (z);
            linear = saturated.linear - biasOffset;
            rest = saturated.rest;

            value = widenLow (out);
        }

        void storeStates (const States& states) const noexcept
        {
            const Stages s = linear + rest;
            for (std::size_t c = 0; c < channels; ++c)
            {
                const Float4 stages = Lanes::channelOf (s, c);
                for (std::size_t m = 0; m < kNumLadderStages; ++m)
                    states[c]->stages[m] = stages.lane (static_cast<int> (m));
            }
        }

    private:
        // Column m of a times lane m of v, for all four columns.
        static Stages combine (const std::array<Stages, 4>& a, Stages v) noexcept
        {
            return (a[0] * broadcast<0> (v) + a[1] * broadcast<1> (v)) +
                   (a[2] * broadcast<2> (v) + a[3] * broadcast<3> (v));
        }

        // With r = 1 / (1 + g) and p = -g r, stage n's output is
        // y_n = sum over m <= n of r p^(n-m) s_m, plus p^(n+1) u1 from the
        // ladder input u1 = x - k y_4, which solved for u1 is
        // e (x - k sum_m r p^(3-m) s_m) with e = 1 / (1 + k p^4). The
        // saturation's argument is 2 y_n - s_n + bias, so
        // 2 y_n - s_n = sum_m ((2 r p^(n-m) - [n = m]) - 2 p^(n+1) e k r p^(3-m)) s_m + 2 p^(n+1) e x.
        Coefficients coefficientsAt (std::size_t i) const noexcept
        {
            std::array<std::array<Float4, channels>, 4> toStages;
            std::array<Float4, channels> fromInput, halfWeights;
            std::array<float, 4> inputWeights{};
            for (std::size_t c = 0; c < channels; ++c)
            {
                const float g = (cutoffs[c][i] * kLadderPi) * gScale[c];
                const float k = controls.feedback (c, i);
                const float r = 1.0f / (1.0f + g);
                const float p = 0.0f - g * r;
                const float p2 = p * p, p3 = p2 * p, p4 = p2 * p2;
                const float e = 1.0f / (1.0f + k * p4);

                const Float4 powers = Float4::set (p, p2, p3, p4);
                fromInput[c] = (powers + powers) * Float4::splat (e);
                const Float4 feedback = fromInput[c] * Float4::splat (k);
                const float twoR = r + r, direct = twoR - 1.0f;
                const float chained1 = twoR * p, chained2 = twoR * p2, chained3 = twoR * p3;
                // r p^(3-m): what state m gives the fourth stage.
                const std::array<float, 4> toFourth{ r * p3, r * p2, r * p, r };
                const std::array<Float4, 4> own{ Float4::set (direct, chained1, chained2, chained3),
                                                 Float4::set (0.0f, direct, chained1, chained2),
                                                 Float4::set (0.0f, 0.0f, direct, chained1),
                                                 Float4::set (0.0f, 0.0f, 0.0f, direct) };
                for (std::size_t m = 0; m < 4; ++m)
                    toStages[m][c] = own[m] - feedback * Float4::splat (toFourth[m]);

                // The response mix's weights, halved for the doubled stage outputs.
                const auto weight = [&] (std::size_t n) { return controls.weight (n, c, i); };
                halfWeights[c] =
                    Float4::set (weight (1), weight (2), weight (3), weight (4)) * Float4::splat (0.5f);
                inputWeights[c] = inputWeights[c + 2] = weight (0);
            }

            Coefficients result;
            for (std::size_t m = 0; m < 4; ++m)
                result.toStages[m] = Lanes::gather (toStages[m]);
            result.fromInput = Lanes::gather (fromInput);
            result.halfWeights = Lanes::gather (halfWeights);
            result.inputWeights = Float4::load (inputWeights.data());
            return result;
        }

        Cutoffs cutoffs;
        const Controls& controls;
        std::size_t factor, count;
        std::array<float, channels> gScale;
        Stages bias, biasOffset, zero;
        // The saturated states: their sum is the ladder's state.
        Stages linear, rest;
        std::size_t sample = 0, subSample = 0;
        Coefficients now, next;
    };

    // The ladder is two sub-samples behind the interpolation filter, so that
    // its input is ready well before it is needed, and one ahead of the
    // decimation filter; at the ends of the chunk the filters run alone.
    template <typename Filter, typename Ladder>
    static void run (Filter& filters, Ladder& ladder, Double2* buffer, std::size_t count) noexcept
    {
        constexpr std::size_t ladderLag = 2, decimationLag = 3;
        const std::size_t both = std::min (decimationLag, count);
        for (std::size_t t = 0; t < both; ++t)
        {
            if (t >= ladderLag)
                ladder.step (buffer[t - ladderLag]);
            buffer[t] = filters.interpolate (buffer[t]);
        }
        for (std::size_t t = decimationLag; t < count; ++t)
        {
            ladder.step (buffer[t - ladderLag]);
            const Filters filtered = filters.step (Lanes::join (buffer[t], buffer[t - decimationLag]));
            buffer[t] = Lanes::interpolated (filtered);
            buffer[t - decimationLag] = Lanes::decimated (filtered);
        }
        for (std::size_t t = std::max (count, both); t < count + decimationLag; ++t)
        {
            if (t >= ladderLag && t - ladderLag < count)
                ladder.step (buffer[t - ladderLag]);
            if (t >= decimationLag)
                buffer[t - decimationLag] = filters.decimate (buffer[t - decimationLag]);
        }
    }
};
} // namespace TALVORINE_SIMD_FORM
} // namespace vashel::simd
