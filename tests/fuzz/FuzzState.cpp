// Feeds arbitrary bytes to the processor's state restore: it must never
// crash, and every parameter must stay a finite value in its range.

#include "processor/TalvorineAudioProcessor.h"

#include <cstdlib>

namespace
{
// Both live until the process ends: JUCE's own statics go before any static
// of ours could be destroyed, and libFuzzer leaves by calling exit.
juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
TalvorineAudioProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    processor = new TalvorineAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    processor->setStateInformation (data, static_cast<int> (std::min<size_t> (size, 1 << 20)));
    for (auto* parameter : processor->getParameters())
    {
        const float value = parameter->getValue();
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            std::abort();
    }
    return 0;
}
