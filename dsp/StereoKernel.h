#pragma once

// The stereo filter's signal path for one chunk: left and right in the lanes
// of one register, and one loop over the oversampled chunk that runs, for
// each sub-sample t, the ladder on t - 1 and both anti-alias filters side by
// side, the interpolation filter on t and the decimation filter on t - 2.
// The ladder's feedback makes each of its sub-samples wait for the one
// before, while the filters wait only for their own states, so their
// arithmetic fills that time.
//
// The ladder solves the same four zero-delay stages as the reference
// (dsp/LadderKernel.h), rearranged so that its feedback loop is short: the
// reciprocals of (1 + g) and of the feedback's determinant are taken once per
// input sample, and each stage output is y = c + d * u1, where c comes from
// the old states and d once per input sample, so that all four follow the
// ladder input u1 in one step. The result differs from the reference by
// rounding and by fastTanh alone.

#include "dsp/FastTanh.h"
#include "dsp/FilterEngine.h"
#include "dsp/LadderKernel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

// Left in lanes 0 (and 2), right in lane 1 (and 3) of every Float4.
struct StereoLanes
{
    static constexpr std::size_t count = 2;
    using Real = Float4;

    template <typename PerChannel> static Real real (PerChannel value) noexcept
    {
        const float left = value (0), right = value (1);
        return Float4::set (left, right, left, right);
    }
};

// Pair holds the interpolation filter's left and right in its first half and
// the decimation filter's in its second, and Stages the ladder's four stages
// of both channels: Double4 and Float8 with AVX, else DoublePair and
// FloatPair.
template <typename Pair, typename Stages> class StereoKernel
{
public:
    using Engines = std::array<FilterEngine*, 2>;
    using Real = Float4;

    // Whether an engine's anti-alias filters fit the kernel: the elliptic
    // designs have one section at 88.2 kHz and above, six or seven below.
    static bool fits (const FilterEngine& engine) noexcept
    {
        const std::size_t sections = engine.interpolationFilter().sections.size();
        return (sections == 1 || sections == 6 || sections == 7) &&
               sections == engine.decimationFilter().sections.size();
    }

    // Filters numSamples samples of both channels in place after the
    // engines' smoothers have produced their ramps. Both engines share one
    // rate and fit; buffer holds numSamples * ladderRateFactor values.
    static void process (FilterEngine& left, FilterEngine& right, float* leftSamples, float* rightSamples,
                         const float* leftCutoffs, const float* rightCutoffs, int numSamples, Double2* buffer) noexcept
    {
        if (numSamples < 1)
            return;
        const Engines engines{ &left, &right };
        const auto n = static_cast<std::size_t> (numSamples);
        const std::size_t factor = left.ladderFactor;

        // Zero stuffing: the first sub-sample of each input sample carries
        // it, raised by the factor to keep the pass-band level.
        const Real gain = Real::splat (static_cast<float> (factor));
        for (std::size_t i = 0; i < n; ++i)
        {
            const Double2 stuffed = widenLow (gain * Real::set (leftSamples[i], rightSamples[i], 0.0f, 0.0f));
            for (std::size_t j = 0; j < factor; ++j)
                buffer[i * factor + j] = j == 0 ? stuffed : Double2{};
        }

        const auto filter = [&] (auto sections)
        {
            AntiAliasFilters<decltype (sections)::value> filters (engines);
            LadderControls<StereoLanes>::select (
                engines,
                [&] (const auto& controls, auto unitGains)
                {
                    Ladder<decltype (unitGains)::value, std::decay_t<decltype (controls)>> ladder (
                        engines, { leftCutoffs, rightCutoffs }, controls);
                    run (filters, ladder, buffer, n * factor);
                    ladder.storeStates (engines);
                });
            filters.storeStates (engines);
        };
        // The cascade's loops run a count known when compiling.
        switch (left.interpolationFilter().sections.size())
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

        for (std::size_t i = 0; i < n; ++i)
        {
            const Real out = narrowTwice (buffer[i * factor]);
            leftSamples[i] = out.lane (0);
            rightSamples[i] = out.lane (1);
        }
    }

private:
    // Both channels of both anti-alias filters, section by section.
    template <std::size_t count> class AntiAliasFilters
    {
    public:
        explicit AntiAliasFilters (const Engines& engines) noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
            {
                const auto field = [&] (double Biquad<double>::*member)
                {
                    const auto channels = [&] (AntiAliasFilter FilterEngine::*filter) {
                        return Double2::set ((engines[0]->*filter).sections[s].*member,
                                             (engines[1]->*filter).sections[s].*member);
                    };
                    return Pair::join (channels (&FilterEngine::interpolator), channels (&FilterEngine::decimator));
                };
                sections[s] = { field (&Biquad<double>::b0), field (&Biquad<double>::b1), field (&Biquad<double>::b2),
                                field (&Biquad<double>::a1), field (&Biquad<double>::a2), field (&Biquad<double>::z1),
                                field (&Biquad<double>::z2) };
            }
        }

        Pair step (Pair u) noexcept
        {
            // Kept a loop, so that the sections' delays stay in memory and
            // the ladder keeps the registers: measured a little faster than
            // the unrolled cascade.
#pragma GCC unroll 1
            for (std::size_t s = 0; s < count; ++s)
                u = sections[s].step (u);
            return u;
        }

        // One filter alone; the other one's states stay.
        Double2 interpolate (Double2 u) noexcept
        {
            return stepOne<true> (u);
        }
        Double2 decimate (Double2 u) noexcept
        {
            return stepOne<false> (u);
        }

        void storeStates (const Engines& engines) const noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
                for (std::size_t c = 0; c < 2; ++c)
                {
                    const auto store = [&] (AntiAliasFilter FilterEngine::*filter, Double2 z1, Double2 z2)
                    {
                        auto& section = (engines[c]->*filter).sections[s];
                        section.z1 = z1.lane (static_cast<int> (c));
                        section.z2 = z2.lane (static_cast<int> (c));
                    };
                    store (&FilterEngine::interpolator, firstOf (sections[s].z1), firstOf (sections[s].z2));
                    store (&FilterEngine::decimator, secondOf (sections[s].z1), secondOf (sections[s].z2));
                }
        }

    private:
        template <bool interpolation> Double2 stepOne (Double2 u) noexcept
        {
            const auto half = [] (Pair value) { return interpolation ? firstOf (value) : secondOf (value); };
            const auto withHalf = [] (Pair value, Double2 part)
            { return interpolation ? Pair::join (part, secondOf (value)) : Pair::join (firstOf (value), part); };
            for (std::size_t s = 0; s < count; ++s)
            {
                auto& pair = sections[s];
                Biquad<Double2> section{ half (pair.b0), half (pair.b1), half (pair.b2), half (pair.a1),
                                         half (pair.a2), half (pair.z1), half (pair.z2) };
                u = section.step (u);
                pair.z1 = withHalf (pair.z1, section.z1);
                pair.z2 = withHalf (pair.z2, section.z2);
            }
            return u;
        }

        std::array<Biquad<Pair>, count> sections{};
    };

    // The ladder with both channels' four states in one register: stages 1
    // and 2 in its low half, 3 and 4 in its high half. Per input sample
    // everything the states and the input do to the next saturation's
    // arguments is gathered in one matrix, so the feedback loop per
    // sub-sample is the tanh, one multiply and an adder tree; the stage
    // outputs follow from the arguments.
    template <bool unitGains, typename Controls> class Ladder
    {
    public:
        Ladder (const Engines& engines, const std::array<const float*, 2>& cutoffChannels,
                const Controls& ladderControls) noexcept :
            cutoffs (cutoffChannels),
            controls (ladderControls), factor (engines[0]->ladderFactor),
            gScale (perChannel (engines, &FilterEngine::inverseLadderRate)),
            drive (perChannel (engines, &FilterEngine::drive)),
            outputScale (both (perChannel (engines, &FilterEngine::outputScale))),
            bias (both (perChannel (engines, &FilterEngine::bias))),
            biasOffset (both (perChannel (engines, &FilterEngine::biasOffset)))
        {
            const auto state = [&] (std::size_t stage)
            { return StereoLanes::real ([&] (std::size_t c) { return engines[c]->stageState[stage]; }); };
            s = Stages::join (lowHalves (state (0), state (1)), lowHalves (state (2), state (3)));
            if constexpr (! unitGains)
                inverseDrive = both (Real::splat (1.0f) / drive);
            // Steady weights hold for the whole chunk.
            if constexpr (! Controls::glides)
                takeWeights();
        }

        // One sub-sample in place; the first of an input sample's sub-samples
        // takes its coefficients.
        void step (Double2& value) noexcept
        {
            if (subSample == 0)
                takeCoefficients();
            if (++subSample == factor)
            {
                subSample = 0;
                ++sample;
            }

            const Real x = narrowTwice (value);
            // Each stage's state in every lane pair: stage 1 and 3, 2 and 4.
            const Stages low = bothLow (s), high = bothHigh (s);
            const std::array<Stages, 4> states{ lowHalfTwice (low), highHalfTwice (low), lowHalfTwice (high),
                                                highHalfTwice (high) };
            const Stages z = ((toStages[0] * states[0] + toStages[1] * states[1]) +
                              (toStages[2] * states[2] + toStages[3] * states[3])) +
                             (inputToStages * both (x) + bias);
            // Each stage's output is y = ((z - bias) / drive + s) / 2.
            const Stages twiceOutputs = unitGains ? (z - bias) + s : (z - bias) * inverseDrive + s;
            const Stages weightedStages = halfWeights * twiceOutputs;
            const Real weighted = lowOf (weightedStages) + highOf (weightedStages);
            const Real out = inputWeight * x + (weighted + highHalfTwice (weighted));

            const Stages saturated = fastTanh (z) - biasOffset;
            s = unitGains ? saturated : outputScale * saturated;

            value = widenLow (out);
        }

        void storeStates (const Engines& engines) const noexcept
        {
            const Real s12 = lowOf (s), s34 = highOf (s);
            for (std::size_t c = 0; c < 2; ++c)
            {
                const auto lane = static_cast<int> (c);
                engines[c]->stageState = { s12.lane (lane), s12.lane (lane + 2), s34.lane (lane), s34.lane (lane + 2) };
            }
        }

    private:
        static Real perChannel (const Engines& engines, float FilterEngine::*field) noexcept
        {
            return StereoLanes::real ([&] (std::size_t c) { return engines[c]->*field; });
        }
        static Stages both (Real value) noexcept { return Stages::join (value, value); }

        // With r = 1 / (1 + g) and p = -g r, stage n's output is
        // y_n = sum over m <= n of r p^(n-m) s_m, plus p^(n+1) u1 from the
        // ladder input u1 = x - k y_4, which solved for u1 is
        // e (x - k sum_m r p^(3-m) s_m) with e = 1 / (1 + k p^4). The
        // saturation's argument is drive (2 y_n - s_n) + bias.
        void takeCoefficients() noexcept
        {
            const auto constant = [] (float value) { return Real::splat (value); };
            const Real zero = constant (0.0f), one = constant (1.0f);
            const Real g =
                (StereoLanes::real ([&] (std::size_t c) { return cutoffs[c][sample]; }) * constant (kPi)) * gScale;
            const Real k = controls.feedback (sample);

            const Real r = one / (one + g);
            const Real p = zero - g * r;
            const std::array<Real, 4> pPowers{ p, p * p, (p * p) * p, (p * p) * (p * p) };
            const Real e = one / (one + k * pPowers[3]);
            // r p^(3-m): what state m gives the fourth stage.
            const std::array<Real, 4> toFourth{ r * pPowers[2], r * pPowers[1], r * pPowers[0], r };

            // drive (2 y_n - s_n) = sum_m (drive (2 r p^(n-m) - [n = m]) - 2 drive p^(n+1) e k r p^(3-m)) s_m
            //                      + 2 drive p^(n+1) e x.
            const auto driven = [&] (Real value) { return unitGains ? value : drive * value; };
            std::array<Real, 4> fromInput;
            for (std::size_t n = 0; n < 4; ++n)
                fromInput[n] = driven ((pPowers[n] + pPowers[n]) * e);
            const Real direct = driven ((r + r) - one);
            const std::array<Real, 3> chained{ driven ((r + r) * pPowers[0]), driven ((r + r) * pPowers[1]),
                                               driven ((r + r) * pPowers[2]) };
            const std::array<Real, 4> ownColumns12{ lowHalves (direct, chained[0]), lowHalves (zero, direct), zero,
                                                    zero };
            const std::array<Real, 4> ownColumns34{ lowHalves (chained[1], chained[2]),
                                                    lowHalves (chained[0], chained[1]), ownColumns12[0],
                                                    ownColumns12[1] };
            const Real feedback12 = lowHalves (fromInput[0], fromInput[1]) * k;
            const Real feedback34 = lowHalves (fromInput[2], fromInput[3]) * k;
            for (std::size_t m = 0; m < 4; ++m)
                toStages[m] = Stages::join (ownColumns12[m] - feedback12 * toFourth[m],
                                            ownColumns34[m] - feedback34 * toFourth[m]);
            inputToStages =
                Stages::join (lowHalves (fromInput[0], fromInput[1]), lowHalves (fromInput[2], fromInput[3]));
            if constexpr (Controls::glides)
                takeWeights();
        }

        // The response mix's weights, halved for the doubled stage outputs.
        void takeWeights() noexcept
        {
            const auto weight = [&] (std::size_t n) { return controls.weight (n, sample); };
            inputWeight = weight (0);
            halfWeights = Stages::join (lowHalves (weight (1), weight (2)) * Real::splat (0.5f),
                                        lowHalves (weight (3), weight (4)) * Real::splat (0.5f));
        }

        static constexpr float kPi = 3.1415927f;

        std::array<const float*, 2> cutoffs;
        const Controls& controls;
        std::size_t factor;
        Real gScale, drive;
        Stages outputScale, bias, biasOffset, inverseDrive;
        Stages s;
        std::size_t sample = 0, subSample = 0;
        std::array<Stages, 4> toStages;
        Stages inputToStages, halfWeights;
        Real inputWeight;
    };

    template <typename Filters, typename Ladder>
    static void run (Filters& filters, Ladder& ladder, Double2* buffer, std::size_t count) noexcept
    {
        // The ladder is one sub-sample behind the interpolation filter and
        // one ahead of the decimation filter; at the ends of the chunk one of
        // the filters runs alone.
        const std::size_t lead = std::min<std::size_t> (2, count);
        for (std::size_t t = 0; t < lead; ++t)
        {
            if (t >= 1)
                ladder.step (buffer[t - 1]);
            buffer[t] = filters.interpolate (buffer[t]);
        }
        for (std::size_t t = 2; t < count; ++t)
        {
            ladder.step (buffer[t - 1]);
            const Pair filtered = filters.step (Pair::join (buffer[t], buffer[t - 2]));
            buffer[t] = firstOf (filtered);
            buffer[t - 2] = secondOf (filtered);
        }
        for (std::size_t t = std::max (count, lead); t < count + 2; ++t)
        {
            if (t - 1 < count)
                ladder.step (buffer[t - 1]);
            if (t >= 2)
                buffer[t - 2] = filters.decimate (buffer[t - 2]);
        }
    }
};
