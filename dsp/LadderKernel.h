#pragma once

// The filter engine's reference signal path for one chunk: one engine in
// plain floats and doubles with the library tanh, solving the ladder with the
// divisions of its exact zero-delay solution. The stereo kernel
// (dsp/StereoKernel.h) is measured against it.
//
// The chunk is raised to the oversampled rate in one buffer, which each stage
// rewrites in place: the interpolation filter's sections one after the other,
// the ladder, then the decimation filter's sections. No stage reads what a later one
// writes, so this equals running the stages sample by sample.

#include "dsp/Biquad.h"
#include "dsp/FastTanh.h"
#include "dsp/FilterEngine.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>

struct MonoLanes
{
    static constexpr std::size_t count = 1;
    using Real = float;
    using Wide = double;

    template <typename PerChannel> static Real real (PerChannel value) noexcept { return value (0); }
    template <typename PerChannel> static Wide wide (PerChannel value) noexcept { return value (0); }
    template <typename PerChannel> static void store (Real value, PerChannel write) noexcept { write (0, value); }
    template <typename PerChannel> static void store (Wide value, PerChannel write) noexcept { write (0, value); }
    static Wide widen (Real value) noexcept { return value; }
    static Real narrow (Wide value) noexcept { return static_cast<float> (value); }

    static Real tanh (Real value) noexcept { return std::tanh (value); }

    // Applies update (output, state) to each stage's state.
    template <typename Update>
    static void updateStates (std::array<Real, 4>& states, const std::array<Real, 4>& outputs, Update update) noexcept
    {
        for (std::size_t stage = 0; stage < 4; ++stage)
            states[stage] = update (outputs[stage], states[stage]);
    }
};

// Runs an anti-alias cascade over a buffer in place: its sections in passes,
// kSectionsPerPass at a time, with coefficients and states held in registers
// throughout a pass.
template <typename Lanes> struct SectionPasses
{
    using Wide = typename Lanes::Wide;
    using Engines = std::array<FilterEngine*, Lanes::count>;

    // Three sections' coefficients and states fit the registers of SSE2 and
    // AVX; the elliptic designs have one or six sections.
    static constexpr std::size_t kSectionsPerPass = 3;

    static void run (const Engines& engines, AntiAliasFilter FilterEngine::*filter, Wide* values,
                     std::size_t count) noexcept
    {
        const std::size_t sections = (engines[0]->*filter).sections.size();
        if (sections == 0)
        {
            for (std::size_t t = 0; t < count; ++t)
                values[t] = Wide{};
            return;
        }

        std::size_t first = 0;
        for (; sections - first >= kSectionsPerPass; first += kSectionsPerPass)
            runSections<kSectionsPerPass> (engines, filter, first, values, count);
        for (; first < sections; ++first)
            runSections<1> (engines, filter, first, values, count);
    }

    // Runs sections first to first + passSections - 1 in one pass.
    template <std::size_t passSections>
    static void runSections (const Engines& engines, AntiAliasFilter FilterEngine::*filter, std::size_t first,
                             Wide* values, std::size_t count) noexcept
    {
        std::array<Biquad<Wide>, passSections> sections;
        for (std::size_t p = 0; p < passSections; ++p)
            sections[p] = load (engines, filter, first + p);

        for (std::size_t t = 0; t < count; ++t)
        {
            Wide u = values[t];
            for (auto& section : sections)
                u = section.step (u);
            values[t] = u;
        }

        for (std::size_t p = 0; p < passSections; ++p)
            storeStates (engines, filter, first + p, sections[p]);
    }

    // Section s of every engine's filter, one channel per lane.
    static Biquad<Wide> load (const Engines& engines, AntiAliasFilter FilterEngine::*filter, std::size_t s) noexcept
    {
        const auto field = [&] (double Biquad<double>::*member)
        { return Lanes::wide ([&] (std::size_t c) { return (engines[c]->*filter).sections[s].*member; }); };
        return { field (&Biquad<double>::b0), field (&Biquad<double>::b1), field (&Biquad<double>::b2),
                 field (&Biquad<double>::a1), field (&Biquad<double>::a2), field (&Biquad<double>::z1),
                 field (&Biquad<double>::z2) };
    }

    static void storeStates (const Engines& engines, AntiAliasFilter FilterEngine::*filter, std::size_t s,
                             const Biquad<Wide>& section) noexcept
    {
        Lanes::store (section.z1, [&] (std::size_t c, double value) { (engines[c]->*filter).sections[s].z1 = value; });
        Lanes::store (section.z2, [&] (std::size_t c, double value) { (engines[c]->*filter).sections[s].z2 = value; });
    }
};

// The ladder's feedback and response weights for each input sample of a
// chunk, with every engine's channel in its lanes.
template <typename Lanes> struct LadderControls
{
    using Real = typename Lanes::Real;
    using Engines = std::array<FilterEngine*, Lanes::count>;
    template <typename T> using PerChannel = std::array<T, Lanes::count>;

    // Read from the ramps while any glide runs.
    struct Gliding
    {
        static constexpr bool glides = true;

        Real feedback (std::size_t i) const noexcept { return read (feedbackRamps, i); }
        Real weight (std::size_t n, std::size_t i) const noexcept { return read (weightRamps[n], i); }
        static Real read (const PerChannel<const float*>& ramps, std::size_t i) noexcept
        {
            return Lanes::real ([&] (std::size_t c) { return ramps[c][i]; });
        }

        PerChannel<const float*> feedbackRamps;
        std::array<PerChannel<const float*>, kNumResponseWeights> weightRamps;
    };

    // Constants that the compiler keeps out of the loop.
    struct Steady
    {
        static constexpr bool glides = false;

        Real feedback (std::size_t) const noexcept { return k; }
        Real weight (std::size_t n, std::size_t) const noexcept { return w[n]; }

        Real k;
        std::array<Real, kNumResponseWeights> w;
    };

    // Calls run (controls, unitGains) with Gliding or Steady controls and
    // std::true_type where every engine's drive and output scale are 1:
    // multiplying by them changes nothing, so the usual saturation can run
    // without them.
    template <typename Run> static void select (const Engines& engines, Run run) noexcept
    {
        const std::equal_to<float> same;
        bool unitGains = true;
        for (const auto* engine : engines)
            unitGains = unitGains && same (engine->drive, 1.0f) && same (engine->outputScale, 1.0f);
        if (unitGains)
            selectControls (engines, [&] (const auto& controls) { run (controls, std::true_type{}); });
        else
            selectControls (engines, [&] (const auto& controls) { run (controls, std::false_type{}); });
    }

private:
    template <typename Run> static void selectControls (const Engines& engines, Run run) noexcept
    {
        bool gliding = false;
        Gliding ramps{};
        for (std::size_t c = 0; c < Lanes::count; ++c)
        {
            const auto& engine = *engines[c];
            gliding = gliding || ! engine.feedbackSmoother.isSteady();
            ramps.feedbackRamps[c] = engine.feedbackSmoother.ramp().data();
            for (std::size_t w = 0; w < kNumResponseWeights; ++w)
            {
                gliding = gliding || ! engine.weightSmoothers[w].isSteady();
                ramps.weightRamps[w][c] = engine.weightSmoothers[w].ramp().data();
            }
        }

        if (gliding)
        {
            run (ramps);
            return;
        }
        // Steady ramps hold one value throughout.
        Steady steady{ ramps.feedback (0), {} };
        for (std::size_t w = 0; w < kNumResponseWeights; ++w)
            steady.w[w] = ramps.weight (w, 0);
        run (steady);
    }
};

template <typename Lanes, typename Cascade = SectionPasses<Lanes>> class LadderKernel
{
public:
    using Real = typename Lanes::Real;
    using Wide = typename Lanes::Wide;
    using Engines = std::array<FilterEngine*, Lanes::count>;
    template <typename T> using PerChannel = std::array<T, Lanes::count>;

    // Filters numSamples samples of each engine's channel after its smoothers
    // have produced their ramps. buffer holds numSamples * ladderFactor
    // values; all engines share one rate.
    static void process (const Engines& engines, const PerChannel<const float*>& inputs,
                         const PerChannel<float*>& outputs, const PerChannel<const float*>& cutoffs, int numSamples,
                         Wide* buffer) noexcept
    {
        if (numSamples < 1)
            return;
        const auto n = static_cast<std::size_t> (numSamples);
        const std::size_t factor = engines[0]->ladderFactor;

        stuff (engines, inputs, n, factor, buffer);
        Cascade::run (engines, &FilterEngine::interpolator, buffer, n * factor);
        runLadder (engines, cutoffs, n, factor, buffer);
        Cascade::run (engines, &FilterEngine::decimator, buffer, n * factor);

        for (std::size_t i = 0; i < n; ++i)
            Lanes::store (Lanes::narrow (buffer[i * factor]),
                          [&] (std::size_t c, float value) { outputs[c][i] = value; });
    }

private:
    // Zero stuffing: the first sub-sample of each input sample carries it,
    // raised by the factor to keep the pass-band level.
    static void stuff (const Engines& engines, const PerChannel<const float*>& inputs, std::size_t n,
                       std::size_t factor, Wide* buffer) noexcept
    {
        const Real gain = Lanes::real ([&] (std::size_t c) { return static_cast<float> (engines[c]->ladderFactor); });
        for (std::size_t i = 0; i < n; ++i)
        {
            const Wide stuffed = Lanes::widen (gain * Lanes::real ([&] (std::size_t c) { return inputs[c][i]; }));
            for (std::size_t j = 0; j < factor; ++j)
                buffer[i * factor + j] = j == 0 ? stuffed : Wide{};
        }
    }

    static void runLadder (const Engines& engines, const PerChannel<const float*>& cutoffs, std::size_t n,
                           std::size_t factor, Wide* buffer) noexcept
    {
        LadderControls<Lanes>::select (
            engines, [&] (const auto& controls, auto unitGains)
            { runLadder<decltype (unitGains)::value> (engines, cutoffs, n, factor, buffer, controls); });
    }

    template <bool unitGains, typename Controls>
    static void runLadder (const Engines& engines, const PerChannel<const float*>& cutoffs, std::size_t n,
                           std::size_t factor, Wide* buffer, const Controls& controls) noexcept
    {
        const auto perChannel = [&] (float FilterEngine::*field)
        { return Lanes::real ([&] (std::size_t c) { return engines[c]->*field; }); };
        const auto constant = [] (float value) { return Lanes::real ([=] (std::size_t) { return value; }); };

        const Real pi = constant (kPi);
        const Real one = constant (1.0f);
        const Real two = constant (2.0f);
        const Real inverseRate = perChannel (&FilterEngine::inverseLadderRate);
        const Real drive = perChannel (&FilterEngine::drive);
        const Real outputScale = perChannel (&FilterEngine::outputScale);
        const Real bias = perChannel (&FilterEngine::bias);
        const Real biasOffset = perChannel (&FilterEngine::biasOffset);

        std::array<Real, 4> s;
        for (std::size_t stage = 0; stage < 4; ++stage)
            s[stage] = Lanes::real ([&] (std::size_t c) { return engines[c]->stageState[stage]; });
        std::array<Real, 4> y{};

        for (std::size_t i = 0; i < n; ++i)
        {
            const Real g = (Lanes::real ([&] (std::size_t c) { return cutoffs[c][i]; }) * pi) * inverseRate;
            const Real k = controls.feedback (i);
            const Real w0 = controls.weight (0, i), w1 = controls.weight (1, i), w2 = controls.weight (2, i),
                       w3 = controls.weight (3, i), w4 = controls.weight (4, i);

            const Real g2 = g * g, g3 = g2 * g, g4 = g3 * g;
            const Real a = one + g, a2 = a * a, a3 = a2 * a;
            const Real delta = a2 * a2 + k * g4;
            const Real g2a = g2 * a, ga2 = g * a2;

            for (std::size_t j = 0; j < factor; ++j)
            {
                Wide& subSample = buffer[i * factor + j];
                const Real x = Lanes::narrow (subSample);

                // Exact simultaneous solution of the four zero-delay stages from the old states.
                y[3] = (g4 * x - g3 * s[0] + g2a * s[1] - ga2 * s[2] + a3 * s[3]) / delta;
                const Real u1 = x - k * y[3];
                y[0] = (s[0] - g * u1) / a;
                y[1] = (s[1] - g * y[0]) / a;
                y[2] = (s[2] - g * y[1]) / a;

                Lanes::updateStates (s, y,
                                     [&] (Real output, Real state)
                                     {
                                         if constexpr (unitGains)
                                             return Lanes::tanh (two * output - state + bias) - biasOffset;
                                         else
                                             return outputScale *
                                                    (Lanes::tanh (drive * (two * output - state) + bias) - biasOffset);
                                     });

                subSample = Lanes::widen (w0 * x + w1 * y[0] + w2 * y[1] + w3 * y[2] + w4 * y[3]);
            }
        }

        for (std::size_t stage = 0; stage < 4; ++stage)
            Lanes::store (s[stage], [&] (std::size_t c, float value) { engines[c]->stageState[stage] = value; });
    }

    static constexpr float kPi = 3.1415927f;
};
