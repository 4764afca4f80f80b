#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// A plug-in format and the built bundle that a test loads through it.
struct FormatCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    const char* bundle;
    // LV2 declares its parameters as an unordered set, which hosts sort,
    // and leaves the texts of plain numbers to the host.
    bool isLv2;
};

inline std::ostream& operator<< (std::ostream& out, const FormatCase& c)
{
    return out << c.name;
}

// The built VST3 and LV2, for INSTANTIATE_TEST_SUITE_P.
inline auto builtFormats()
{
    return testing::Values (
        FormatCase{ "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TALVORINE_VST3_BUNDLE, false },
        FormatCase{ "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TALVORINE_LV2_BUNDLE, true });
}
