// Feeds arbitrary bytes to the processor's state restore: it must never
// crash or hang, and every parameter must stay a finite value in its range.

#include "FuzzHost.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    processor.setStateInformation (data, static_cast<int> (std::min<size_t> (size, 1 << 20)));
    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            std::abort();
    }
    return 0;
}
