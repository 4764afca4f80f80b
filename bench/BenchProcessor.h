#pragma once

// The processor as the benchmarks run it.

#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"
#include "support/HostHarness.h"

// The busy settings: the pattern sweeps a resonant 24 dB/oct low-pass.
inline void setBusySettings (TalvorineAudioProcessor& processor)
{
    setPlain (processor, ParameterIds::mainResonance, 1.0f);
    setPlain (processor, ParameterIds::toneSlope, 3.0f);
    setPlain (processor, ParameterIds::toneColor, 0.0f);
    setPlain (processor, ParameterIds::modPtn, 1.0f);
}

// Ready to play at the rate, channel count and block size, with the filter's
// AVX form where allowed and available.
inline void prepareForBenchmark (TalvorineAudioProcessor& processor, double rate, int channels, int blockSize,
                                 bool useAvx)
{
    processor.setPlayConfigDetails (channels, channels, rate, blockSize);
    processor.setAvxAllowed (useAvx);
    processor.prepareToPlay (rate, blockSize);
}
