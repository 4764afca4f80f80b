#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/HostedParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Where the binaries under test are: the build's, unless the environment
// names others (the package test points them into an unpacked package).
inline const char* artefact (const char* variable, const char* built)
{
    const char* given = std::getenv (variable);
    return given != nullptr && *given != '\0' ? given : built;
}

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
    return testing::Values (FormatCase{ "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
                                        artefact ("TALVORINE_VST3_BUNDLE", TALVORINE_VST3_BUNDLE), false },
                            FormatCase{ "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
                                        artefact ("TALVORINE_LV2_BUNDLE", TALVORINE_LV2_BUNDLE), true });
}

// Finds the built plug-in through the format under test, in a home folder of
// the test suite's own, and makes instances of it.
class HostedFormatTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        const juce::String suite (testing::UnitTest::GetInstance()->current_test_suite()->name());
        useTemporaryHome (("talvorine-" + suite.replaceCharacter ('/', '-') + "-home").toRawUTF8());
        format = GetParam().makeFormat();
        format->findAllTypesForFile (descriptions, GetParam().bundle);
        ASSERT_EQ (descriptions.size(), 1) << "no plug-in found in " << GetParam().bundle;
    }

    // An instance at 44.1 kHz with the given parameters set by name to
    // normalised values.
    std::unique_ptr<juce::AudioPluginInstance>
    createInstance (const std::vector<std::pair<const char*, float>>& settings = {})
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (*descriptions[0], 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            for (const auto& [name, value] : settings)
                findParameter (*instance, name)->setValueNotifyingHost (value);
        return instance;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
