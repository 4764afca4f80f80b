/*
 * Drives a stereo callback with blocks of a sine and finds its gain by correlating the left output
 * with a sine and a cosine of the same frequency. The sine's phase and whatever state the callback
 * keeps carry over from one frequency to the next, so the settling time also lets the previous
 * tone fade before measuring starts. The static helpers only build frequency lists for measureDb.
 */
#include "SineProbe.h"

#include <cmath>

namespace
{
// Quiet enough that the ladder's saturation stays out of the measurement,
// loud enough to measure 100 dB below it in single precision.
constexpr float kAmplitude = 0.01f;
constexpr double kSettleSeconds = 0.1;
constexpr double kMeasureSeconds = 0.1;
constexpr int kMinimumPeriods = 4;
constexpr int kBlockSize = 256;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFloorDb = -200.0;
} // namespace

SineProbe::SineProbe (double sampleRate, Process processBlock) :
    rate (sampleRate), process (std::move (processBlock)), block (2, kBlockSize)
{
}

std::vector<double> SineProbe::measureDb (const std::vector<double>& frequencies)
{
    std::vector<double> gains;
    gains.reserve (frequencies.size());
    for (const auto frequency : frequencies)
        gains.push_back (measureOneDb (frequency));
    return gains;
}

double SineProbe::measureOneDb (double frequency)
{
    const double periodSamples = rate / frequency;
    const auto settle = static_cast<int> (kSettleSeconds * rate);
    // Low tones need the minimum: at 20 Hz, 0.1 s holds 2 periods, so 4 are measured; 1000 Hz gets
    // 100.
    const auto periods = std::max (static_cast<double> (kMinimumPeriods), std::ceil (kMeasureSeconds * frequency));
    const auto measured = static_cast<int> (std::round (periods * periodSamples));
    const double step = kTwoPi * frequency / rate;

    double inPhase = 0.0, quadrature = 0.0;
    for (int done = 0; done < settle + measured;)
    {
        const int n = std::min (kBlockSize, settle + measured - done);
        block.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const auto value = kAmplitude * static_cast<float> (std::sin (phase + step * i));
            block.setSample (0, i, value);
            block.setSample (1, i, value);
        }
        process (block);
        // phase still holds its value from the start of the block, so the reference lines up with
        // the input sample for sample.
        for (int i = 0; i < n; ++i)
            if (done + i >= settle)
            {
                const double output = block.getSample (0, i);
                inPhase += output * std::sin (phase + step * i);
                quadrature += output * std::cos (phase + step * i);
            }
        phase = std::fmod (phase + step * n, kTwoPi);
        done += n;
    }

    // A sine of amplitude A correlated over N samples sums to A * N / 2, hence the factor 2. hypot
    // makes the result independent of the phase shift.
    const double amplitude = 2.0 * std::hypot (inPhase, quadrature) / measured;
    // Silence would give minus infinity; the floor turns it into -200 dB.
    return std::max (kFloorDb, 20.0 * std::log10 (amplitude / kAmplitude));
}

std::vector<double> SineProbe::logSpaced (double lowHz, double highHz, int perOctave)
{
    const auto count = static_cast<int> (std::ceil (std::log2 (highHz / lowHz) * perOctave));
    std::vector<double> frequencies;
    // Both ends need count + 1 points: 100 to 800 Hz at 3 per octave makes 9 intervals and 10
    // frequencies.
    for (int i = 0; i <= count; ++i)
        frequencies.push_back (lowHz * std::pow (highHz / lowHz, static_cast<double> (i) / count));
    return frequencies;
}

std::vector<double> SineProbe::linearSpaced (double lowHz, double highHz, double stepHz)
{
    std::vector<double> frequencies;
    for (int i = 0; lowHz + i * stepHz <= highHz; ++i)
        frequencies.push_back (lowHz + i * stepHz);
    return frequencies;
}
