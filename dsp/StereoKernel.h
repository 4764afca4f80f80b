#pragma once

// The stereo filter's signal path for one chunk: left and right in the lanes
// of one register, and one loop over the oversampled chunk that runs, for
// each sub-sample t, the ladder on t - 1 and both anti-alias filters side by
// side, the interpolation filter on t and the decimation filter on t - 2.
// The ladder's feedback makes each of its sub-samples wait for the one
// before, while the filters wait only for their own states, so their
// arithmetic fills that time. What passes between the stages stays in
// registers, and the input and output samples are read and written where the
// loop reaches them.
//
// The ladder solves the same four zero-delay stages as the reference
// (dsp/LadderKernel.h), rearranged so that its feedback loop is short: the
// reciprocals of (1 + g) and of the feedback's determinant are taken once per
// input sample, a sample ahead, and each stage output is y = c + d * u1,
// where c comes from the old states and d once per input sample, so that all
// four follow the ladder input u1 in one step. The result differs from the reference by
// rounding and by fastTanh alone.
//
// StereoFilter.cpp builds it for SSE2 and dsp/StereoKernelAvx.cpp for AVX;
// Simd.h puts each build in its own namespace.

#include "dsp/FastTanh.h"
#include "dsp/FilterChunk.h"
#include "dsp/FilterState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

// The steps of the loop over a chunk's sub-samples are small functions for
// reading's sake; inlined without exception they make one loop again, whose
// carried values stay in registers, which GCC's own choice did not always
// give in the SSE2 form.
#if defined(__GNUC__)
#define TALVORINE_STEP __attribute__ ((always_inline)) inline
#else
#define TALVORINE_STEP inline
#endif

namespace vashel::simd
{
inline namespace TALVORINE_SIMD_FORM
{
// Anti-alias sections a turn of the cascade's loop: all of them with AVX's
// sixteen full-width registers; with SSE2, where every value takes two, a
// loop of two sections a turn keeps the delays in memory and the registers
// for the ladder. Each measured the faster for its form.
#if defined(__AVX__)
inline constexpr int kSectionsATurn = 8;
#else
inline constexpr int kSectionsATurn = 2;
#endif

// Left in lanes 0 (and 2), right in lane 1 (and 3) of every Float4.
struct StereoLanes
{
    template <typename PerChannel> static Float4 real (PerChannel value) noexcept
    {
        const float left = value (0), right = value (1);
        return Float4::set (left, right, left, right);
    }
};

// The ladder's feedback and response weights for each input sample of a
// chunk, left and right in their lanes.
struct LadderControls
{
    using States = std::array<FilterState*, 2>;
    using Ramps = std::array<const float*, 2>;

    // Read from the ramps while any glide runs.
    struct Gliding
    {
        static constexpr bool glides = true;

        Float4 feedback (std::size_t i) const noexcept { return read (feedbackRamps, i); }
        Float4 weight (std::size_t n, std::size_t i) const noexcept { return read (weightRamps[n], i); }
        static Float4 read (const Ramps& ramps, std::size_t i) noexcept
        {
            return StereoLanes::real ([&] (std::size_t c) { return ramps[c][i]; });
        }

        Ramps feedbackRamps;
        std::array<Ramps, kNumResponseWeights> weightRamps;
    };

    // Constants that the compiler keeps out of the loop.
    struct Steady
    {
        static constexpr bool glides = false;

        Float4 feedback (std::size_t) const noexcept { return k; }
        Float4 weight (std::size_t n, std::size_t) const noexcept { return w[n]; }

        Float4 k;
        std::array<Float4, kNumResponseWeights> w;
    };

    // The ramps of both channels' glides.
    static Gliding ramps (const States& states) noexcept
    {
        Gliding ramps{};
        for (std::size_t c = 0; c < 2; ++c)
        {
            ramps.feedbackRamps[c] = states[c]->feedback.ramp().data();
            for (std::size_t w = 0; w < kNumResponseWeights; ++w)
                ramps.weightRamps[w][c] = states[c]->weights[w].ramp().data();
        }
        return ramps;
    }

    // Whether any glide of either channel wrote more than one value this
    // chunk.
    static bool glide (const States& states) noexcept
    {
        bool gliding = false;
        for (const auto* state : states)
        {
            gliding = gliding || ! state->feedback.isSteady();
            for (const auto& weight : state->weights)
                gliding = gliding || ! weight.isSteady();
        }
        return gliding;
    }

    // Steady glides hold their values throughout, which their ramps, shared
    // with other stages, need not (StereoFilter::process).
    static Steady steady (const States& states) noexcept
    {
        const auto values = [&] (auto glideOf)
        { return StereoLanes::real ([&] (std::size_t c) { return glideOf (*states[c]).current(); }); };
        Steady steady{ values ([] (const FilterState& state) -> const ParameterSmoother& { return state.feedback; }),
                       {} };
        for (std::size_t w = 0; w < kNumResponseWeights; ++w)
            steady.w[w] =
                values ([w] (const FilterState& state) -> const ParameterSmoother& { return state.weights[w]; });
        return steady;
    }
};

// Pair holds the interpolation filter's left and right in its first half and
// the decimation filter's in its second, and Stages the ladder's four stages
// of both channels: Double4 and Float8 with AVX, else DoublePair and
// FloatPair.
template <typename Pair, typename Stages> class StereoKernel
{
public:
    using States = std::array<FilterState*, 2>;
    using Real = Float4;

    // Whether a channel's anti-alias filters fit the kernel: the elliptic
    // designs have one section at 88.2 kHz and above, six or seven below.
    static bool fits (const FilterState& state) noexcept
    {
        const std::size_t sections = state.interpolator.sections.size();
        return (sections == 1 || sections == 6 || sections == 7) && sections == state.decimator.sections.size();
    }

    // Filters numSamples samples of both channels in place after the
    // smoothers have produced their ramps. Both channels share one rate and
    // fit.
    static void process (FilterState& left, FilterState& right, float* leftSamples, float* rightSamples,
                         const float* leftCutoffs, const float* rightCutoffs, int numSamples) noexcept
    {
        if (numSamples < 1)
            return;
        const std::size_t factor = left.ladderFactor;
        const Chunk chunk{ { &left, &right },
                           { leftSamples, rightSamples, Real::splat (static_cast<float> (factor)) },
                           { leftCutoffs, rightCutoffs },
                           static_cast<std::size_t> (numSamples),
                           factor };
        // The cascade's loops run a count known when compiling.
        switch (left.interpolator.sections.size())
        {
        case 1:
            filterChunk<1> (chunk);
            break;
        case 6:
            filterChunk<6> (chunk);
            break;
        default:
            filterChunk<7> (chunk);
            break;
        }
    }

private:
    using Cutoffs = std::array<const float*, 2>;

    // The chunk's samples, filtered in place: read where they enter the
    // interpolation filter, written where they leave the decimation filter.
    struct ChunkSamples
    {
        // Input sample i raised to the ladder's rate: the first of its
        // sub-samples, times the factor to keep the pass-band level.
        TALVORINE_STEP Double2 raised (std::size_t i) const noexcept
        {
            return widenLow (gain * Real::set (left[i], right[i], 0.0f, 0.0f));
        }
        // Output sample i from the decimation filter.
        TALVORINE_STEP void write (std::size_t i, Double2 value) const noexcept
        {
            const Real out = narrowTwice (value);
            left[i] = out.lane (0);
            right[i] = out.lane (1);
        }

        float* left;
        float* right;
        Real gain;
    };

    // One call of process: both channels' states, samples and cutoffs.
    struct Chunk
    {
        States states;
        ChunkSamples samples;
        Cutoffs cutoffs;
        std::size_t numSamples;
        // Sub-samples per input sample.
        std::size_t factor;
    };

    // Both channels of both anti-alias filters, section by section.
    template <std::size_t count> class AntiAliasFilters
    {
    public:
        explicit AntiAliasFilters (const States& states) noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
                sections[s] = gatherSection<Pair> ([&] (double Biquad<double>::*member)
                                                   { return bothFilters (states, s, member); });
        }

        Pair step (Pair u) noexcept
        {
#pragma GCC unroll kSectionsATurn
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

        void storeStates (const States& states) const noexcept
        {
            for (std::size_t s = 0; s < count; ++s)
                scatterDelays (sections[s],
                               [&] (double Biquad<double>::*member, Pair value)
                               {
                                   for (std::size_t c = 0; c < 2; ++c)
                                   {
                                       const auto lane = static_cast<int> (c);
                                       states[c]->interpolator.sections[s].*member = firstOf (value).lane (lane);
                                       states[c]->decimator.sections[s].*member = secondOf (value).lane (lane);
                                   }
                               });
        }

    private:
        // One member of section s of both filters, each filter's left and
        // right in its half.
        static Pair bothFilters (const States& states, std::size_t s, double Biquad<double>::*member) noexcept
        {
            return Pair::join (bothChannels (states, &FilterState::interpolator, s, member),
                               bothChannels (states, &FilterState::decimator, s, member));
        }
        static Double2 bothChannels (const States& states, AntiAliasFilter FilterState::*filter, std::size_t s,
                                     double Biquad<double>::*member) noexcept
        {
            return Double2::set ((states[0]->*filter).sections[s].*member, (states[1]->*filter).sections[s].*member);
        }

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
    template <typename Controls> class Ladder
    {
    public:
        Ladder (const States& states, const std::array<const float*, 2>& cutoffChannels, const Controls& ladderControls,
                std::size_t chunkSamples) noexcept :
            numSamples (chunkSamples),
            cutoffs (cutoffChannels), controls (ladderControls),
            gScale (StereoLanes::real ([&] (std::size_t c) { return states[c]->inverseLadderRate; })),
            bias (Stages::splat (kLadderBias)), biasOffset (Stages::splat (kLadderBiasOffset))
        {
            const auto state = [&] (std::size_t stage)
            { return StereoLanes::real ([&] (std::size_t c) { return states[c]->stages[stage]; }); };
            s = Stages::join (lowHalves (state (0), state (1)), lowHalves (state (2), state (3)));
            // Steady weights hold for the whole chunk.
            if constexpr (! Controls::glides)
                takeWeights (0);
            pending = reciprocals (0);
        }

        // One sub-sample in place, after takeCoefficients for its input
        // sample.
        void step (Double2& value) noexcept
        {
            const Real x = narrowTwice (value);
            // Each stage's state in every lane pair: stage 1 and 3, 2 and 4.
            const Stages low = bothLow (s), high = bothHigh (s);
            const std::array<Stages, 4> states{ lowHalfTwice (low), highHalfTwice (low), lowHalfTwice (high),
                                                highHalfTwice (high) };
            const Stages z = ((toStages[0] * states[0] + toStages[1] * states[1]) +
                              (toStages[2] * states[2] + toStages[3] * states[3])) +
                             (inputToStages * both (x) + bias);
            // Each stage's output is y = ((z - bias) + s) / 2.
            const Stages twiceOutputs = (z - bias) + s;
            const Stages weightedStages = halfWeights * twiceOutputs;
            const Real weighted = lowOf (weightedStages) + highOf (weightedStages);
            const Real out = inputWeight * x + (weighted + highHalfTwice (weighted));

            s = fastTanh (z) - biasOffset;

            value = widenLow (out);
        }

        void storeStates (const States& states) const noexcept
        {
            const Real s12 = lowOf (s), s34 = highOf (s);
            for (std::size_t c = 0; c < 2; ++c)
            {
                const auto lane = static_cast<int> (c);
                states[c]->stages = { s12.lane (lane), s12.lane (lane + 2), s34.lane (lane), s34.lane (lane + 2) };
            }
        }

        // With r = 1 / (1 + g) and p = -g r, stage n's output is
        // y_n = sum over m <= n of r p^(n-m) s_m, plus p^(n+1) u1 from the
        // ladder input u1 = x - k y_4, which solved for u1 is
        // e (x - k sum_m r p^(3-m) s_m) with e = 1 / (1 + k p^4). The
        // saturation's argument is 2 y_n - s_n + bias. Taken for each input
        // sample before its sub-samples.
        void takeCoefficients (std::size_t sample) noexcept
        {
            const auto constant = [] (float value) { return Real::splat (value); };
            const Real zero = constant (0.0f), one = constant (1.0f);
            const auto [k, r, p, e] = pending;
            // The next input sample's divisions a sample ahead, so that they
            // run beside this one's sub-samples.
            if (sample + 1 < numSamples)
                pending = reciprocals (sample + 1);
            const std::array<Real, 4> pPowers{ p, p * p, (p * p) * p, (p * p) * (p * p) };
            // r p^(3-m): what state m gives the fourth stage.
            const std::array<Real, 4> toFourth{ r * pPowers[2], r * pPowers[1], r * pPowers[0], r };

            // 2 y_n - s_n = sum_m ((2 r p^(n-m) - [n = m]) - 2 p^(n+1) e k r p^(3-m)) s_m + 2 p^(n+1) e x.
            // Two stages to a register, left and right of one in lanes 0 and
            // 1 and of the next in lanes 2 and 3, as the halves of Stages hold
            // them: each operation serves both.
            const Real powers12 = lowHalves (pPowers[0], pPowers[1]), powers34 = lowHalves (pPowers[2], pPowers[3]);
            const Real fromInput12 = (powers12 + powers12) * e, fromInput34 = (powers34 + powers34) * e;
            const Real twoR = r + r;
            const Real direct = twoR - one;
            // 2 r p and 2 r p^2, then 2 r p^3 in both pairs.
            const Real chained12 = twoR * powers12, chained3 = twoR * pPowers[2];
            const std::array<Real, 4> ownColumns12{ lowHalves (direct, chained12), lowHalves (zero, direct), zero,
                                                    zero };
            const std::array<Real, 4> ownColumns34{ highHalves (chained12, chained3), chained12, ownColumns12[0],
                                                    ownColumns12[1] };
            inputToStages = Stages::join (fromInput12, fromInput34);
            const Stages feedback = inputToStages * both (k);
            for (std::size_t m = 0; m < 4; ++m)
                toStages[m] = Stages::join (ownColumns12[m], ownColumns34[m]) - feedback * both (toFourth[m]);
            if constexpr (Controls::glides)
                takeWeights (sample);
        }

    private:
        static Stages both (Real value) noexcept { return Stages::join (value, value); }

        // What takeCoefficients needs of an input sample's cutoff and
        // feedback: k, r, p and e.
        struct Reciprocals
        {
            Real k, r, p, e;
        };
        Reciprocals reciprocals (std::size_t sample) const noexcept
        {
            const auto constant = [] (float value) { return Real::splat (value); };
            const Real zero = constant (0.0f), one = constant (1.0f);
            const Real g =
                (StereoLanes::real ([&] (std::size_t c) { return cutoffs[c][sample]; }) * constant (kLadderPi)) *
                gScale;
            const Real k = controls.feedback (sample);
            const Real r = one / (one + g);
            const Real p = zero - g * r;
            const Real e = one / (one + k * ((p * p) * (p * p)));
            return { k, r, p, e };
        }

        // The response mix's weights, halved for the doubled stage outputs.
        void takeWeights (std::size_t sample) noexcept
        {
            const auto weight = [&] (std::size_t n) { return controls.weight (n, sample); };
            inputWeight = weight (0);
            halfWeights = Stages::join (lowHalves (weight (1), weight (2)) * Real::splat (0.5f),
                                        lowHalves (weight (3), weight (4)) * Real::splat (0.5f));
        }

        std::size_t numSamples;
        std::array<const float*, 2> cutoffs;
        const Controls& controls;
        Real gScale;
        Stages bias, biasOffset;
        Stages s;
        std::array<Stages, 4> toStages;
        Stages inputToStages, halfWeights;
        Real inputWeight;
        Reciprocals pending;
    };

    // Runs the chunk's input samples through the three stages, one
    // sub-sample t at a time: the ladder on t - 1, the interpolation filter
    // on t and the decimation filter on t - 2. Only the first of each input
    // sample's sub-samples carries it; the others are zero. kFactor, the
    // sub-samples per input sample, is known when compiling for the usual
    // rates; 0 leaves it to the chunk's factor.
    template <std::size_t kFactor, typename Filters, typename Ladder> class SubSampleLoop
    {
    public:
        SubSampleLoop (Filters& antiAliasFilters, Ladder& chunkLadder, const Chunk& chunk) noexcept :
            filters (antiAliasFilters), ladder (chunkLadder), samples (chunk.samples), numSamples (chunk.numSamples),
            factor (chunk.factor), count (chunk.numSamples * subSamples())
        {
        }

        TALVORINE_STEP void run() noexcept
        {
            interpolated = filters.interpolate (samples.raised (0));
            runSample<true> (0);
            for (std::size_t i = 1; i + 1 < numSamples; ++i)
                runSample<false> (i);
            if (numSamples > 1)
                runSample<true> (numSamples - 1);
            // The decimation filter's last sub-sample, t - 2 = count - 1.
            const Double2 decimated = filters.decimate (ladderOut);
            if (subSamples() == 1)
                samples.write (numSamples - 1, decimated);
        }

    private:
        TALVORINE_STEP std::size_t subSamples() const noexcept { return kFactor != 0 ? kFactor : factor; }

        // Input sample i: the ladder's coefficients, then its sub-samples.
        // Only the chunk's first and last input samples (atEnd) reach past
        // its ends.
        template <bool atEnd> TALVORINE_STEP void runSample (std::size_t i) noexcept
        {
            ladder.takeCoefficients (i);
            for (std::size_t j = 0; j < subSamples(); ++j)
                runSubSample<atEnd> (i, j);
        }

        // Sub-sample j of input sample i, t = i * subSamples + j + 1.
        template <bool atEnd> TALVORINE_STEP void runSubSample (std::size_t i, std::size_t j) noexcept
        {
            const std::size_t t = i * subSamples() + j + 1;
            Double2 value = interpolated;
            ladder.step (value);
            const bool last = j + 1 == subSamples();
            // Inside the chunk both filters run; at its ends, where t is
            // past the input or the decimation filter has nothing yet, one.
            const bool interpolates = ! atEnd || t < count;
            const bool decimates = ! atEnd || t >= 2;
            if (interpolates && decimates)
            {
                const Pair filtered = filters.step (Pair::join (nextInput (i, last), ladderOut));
                interpolated = firstOf (filtered);
                takeDecimated (i, j, secondOf (filtered));
            }
            else if (interpolates)
                interpolated = filters.interpolate (nextInput (i, last));
            else if (decimates)
                takeDecimated (i, j, filters.decimate (ladderOut));
            ladderOut = value;
        }

        // What enters the interpolation filter after sub-sample j of input
        // sample i: the next input sample after the last, zero between.
        TALVORINE_STEP Double2 nextInput (std::size_t i, bool last) const noexcept
        {
            return last ? samples.raised (i + 1) : Double2{};
        }

        // Sub-sample t - 2 leaves the decimation filter; the first of each
        // input sample's is the output sample.
        TALVORINE_STEP void takeDecimated (std::size_t i, std::size_t j, Double2 decimated) const noexcept
        {
            if (subSamples() == 1)
                samples.write (i - 1, decimated);
            else if (j == 1)
                samples.write (i, decimated);
        }

        Filters& filters;
        Ladder& ladder;
        const ChunkSamples& samples;
        const std::size_t numSamples, factor, count;
        // Interpolated, for the ladder's next sub-sample; the ladder's last
        // output, for the decimation filter.
        Double2 interpolated{}, ladderOut{};
    };

    // Runs the chunk through anti-alias filters of `sections` sections,
    // loaded into registers and stored back, and the ladder on its controls,
    // read from the ramps while a glide runs.
    template <std::size_t sections> static void filterChunk (const Chunk& chunk) noexcept
    {
        AntiAliasFilters<sections> filters (chunk.states);
        if (LadderControls::glide (chunk.states))
            runLadder (filters, LadderControls::ramps (chunk.states), chunk);
        else
            runLadder (filters, LadderControls::steady (chunk.states), chunk);
        filters.storeStates (chunk.states);
    }

    // Runs the chunk with the ladder on these controls, an input sample's
    // sub-samples unrolled where their count is the usual one for the rate.
    template <std::size_t sections, typename Controls>
    static void runLadder (AntiAliasFilters<sections>& filters, const Controls& controls, const Chunk& chunk) noexcept
    {
        Ladder<Controls> ladder (chunk.states, chunk.cutoffs, controls, chunk.numSamples);
        constexpr std::size_t usual = sections == 1 ? 1 : 2;
        if (chunk.factor == usual)
            SubSampleLoop<usual, AntiAliasFilters<sections>, Ladder<Controls>> (filters, ladder, chunk).run();
        else
            SubSampleLoop<0, AntiAliasFilters<sections>, Ladder<Controls>> (filters, ladder, chunk).run();
        ladder.storeStates (chunk.states);
    }
};
} // namespace TALVORINE_SIMD_FORM
} // namespace vashel::simd

#undef TALVORINE_STEP
