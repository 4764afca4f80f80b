// Loads every factory preset into the built plug-ins the way hosts do: the
// .vstpreset files through JUCE's VST3 host, the LV2 preset bundle through
// its LV2 host (lilv), and checks that each preset sets all 24 parameters.

#include <juce_audio_processors/juce_audio_processors.h>

#include "../MessagePump.h"
#include "HostedFormats.h"
#include "support/HostedParameters.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct ExpectedPreset
{
    juce::String name;
    std::map<juce::String, double> plain;
};

// Read straight from the source file, not through the plug-in's code.
std::vector<ExpectedPreset> readPresetSource()
{
    std::vector<ExpectedPreset> presets;
    const auto root = juce::JSON::parse (juce::File (TALVORINE_PRESET_SOURCE));
    if (const auto* entries = root["presets"].getArray())
        for (const auto& entry : *entries)
        {
            ExpectedPreset preset{ entry["name"].toString(), {} };
            if (const auto* values = entry["values"].getDynamicObject())
                for (const auto& property : values->getProperties())
                    preset.plain[property.name.toString()] = static_cast<double> (property.value);
            presets.push_back (std::move (preset));
        }
    return presets;
}

void expectPresetValues (juce::AudioPluginInstance& instance, const ExpectedPreset& preset)
{
    constexpr float tolerance = 1.0e-4f;
    for (const auto& expected : kHostedParameters)
    {
        SCOPED_TRACE (preset.name + ": " + expected.id);
        const auto* parameter = findParameter (instance, expected.name);
        ASSERT_NE (parameter, nullptr);
        ASSERT_EQ (preset.plain.count (expected.id), 1u);
        EXPECT_NEAR (parameter->getValue(), static_cast<float> (preset.plain.at (expected.id)) / expected.maximum,
                     tolerance);
    }
}

// What a VST3 host does with a .vstpreset file.
bool loadVst3Preset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& file)
{
    struct Loader final : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& presetFile) : data (presetFile) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        const juce::MemoryBlock& data;
        bool loaded = false;
    } loader (file);
    instance.getExtensions (loader);
    return loader.loaded;
}

void runOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

class PresetLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome ("talvorine-preset-home");
        ASSERT_GE (presets.size(), 12u);
    }

    static std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const char* bundle)
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, bundle);
        if (descriptions.size() != 1)
            return nullptr;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], 44100.0, 512, error);
        if (instance != nullptr)
            instance->prepareToPlay (44100.0, 512);
        return instance;
    }

    const std::vector<ExpectedPreset> presets = readPresetSource();
};
} // namespace

TEST_F (PresetLoadingTest, EveryVst3PresetFileSetsEveryParameter)
{
    juce::VST3PluginFormat format;
    auto instance = load (format, artefact ("TALVORINE_VST3_BUNDLE", TALVORINE_VST3_BUNDLE));
    ASSERT_NE (instance, nullptr);

    const juce::File folder (artefact ("TALVORINE_VST3_PRESETS", TALVORINE_VST3_PRESETS));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), static_cast<int> (presets.size()));
    // One instance loads them all in turn, so each must change what the one
    // before it set.
    for (const auto& preset : presets)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (folder.getChildFile (preset.name + ".vstpreset").loadFileAsData (data)) << preset.name;
        ASSERT_TRUE (loadVst3Preset (*instance, data)) << preset.name;
        // The plug-in asks the host to re-read its parameters from its
        // message loop, as Ardour needs.
        pumpMessages (100);
        runOneBlock (*instance);
        expectPresetValues (*instance, preset);
    }
}

TEST_F (PresetLoadingTest, EveryLv2PresetSetsEveryParameter)
{
    juce::LV2PluginFormat format;
    // Hands the preset bundle to the host's world; it holds no plug-in.
    juce::OwnedArray<juce::PluginDescription> none;
    format.findAllTypesForFile (none, artefact ("TALVORINE_LV2_PRESETS", TALVORINE_LV2_PRESETS));
    auto instance = load (format, artefact ("TALVORINE_LV2_BUNDLE", TALVORINE_LV2_BUNDLE));
    ASSERT_NE (instance, nullptr);

    // LV2 hosts show presets as programs.
    std::map<juce::String, int> programs;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        programs[instance->getProgramName (i)] = i;

    for (const auto& preset : presets)
    {
        ASSERT_EQ (programs.count (preset.name), 1u) << preset.name << " is not among the host's presets";
        instance->setCurrentProgram (programs[preset.name]);
        // The plug-in takes a restored state with the next block.
        runOneBlock (*instance);
        expectPresetValues (*instance, preset);
    }
}
