// Turns the preset source into the files hosts read: .vstpreset files for
// VST3 hosts and an LV2 bundle of presets. Every state is written by the
// real processor, so the bytes are exactly what the plug-in reads back.
//   talvorine-presets SOURCE.json VST3_FOLDER LV2_BUNDLE

#include "FactoryPresets.h"
#include "Lv2PresetBundle.h"
#include "Vst3PresetFile.h"
#include "processor/TalvorineAudioProcessor.h"

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "talvorine-presets: " << message << "\n";
    return 1;
}

// Empties the folder first, so that a renamed preset leaves no old file.
bool makeEmptyFolder (const juce::File& folder)
{
    return (! folder.exists() || folder.deleteRecursively()) && folder.createDirectory();
}

// Unix line ends, as the plug-in's own bundle has.
bool writeText (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, "\n");
}

juce::MemoryBlock stateOf (const FactoryPreset& preset)
{
    TalvorineAudioProcessor processor;
    applyFactoryPreset (processor.valueTreeState(), preset);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 4)
        return fail ("usage: talvorine-presets SOURCE.json VST3_FOLDER LV2_BUNDLE");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto source = cwd.getChildFile (argv[1]);
    const auto vst3Folder = cwd.getChildFile (argv[2]);
    const auto lv2Bundle = cwd.getChildFile (argv[3]);

    std::vector<FactoryPreset> presets;
    {
        TalvorineAudioProcessor processor;
        if (const auto error = parseFactoryPresets (source.loadFileAsString(), processor.valueTreeState(), presets);
            error.isNotEmpty())
            return fail (source.getFullPathName() + ": " + error);
    }

    if (! makeEmptyFolder (vst3Folder) || ! makeEmptyFolder (lv2Bundle))
        return fail ("cannot create " + vst3Folder.getFullPathName() + " and " + lv2Bundle.getFullPathName());

    std::vector<Lv2PresetBundle::Entry> lv2Entries;
    for (const auto& preset : presets)
    {
        auto state = stateOf (preset);
        const auto file = vst3Folder.getChildFile (preset.name + ".vstpreset");
        const auto bytes = Vst3PresetFile::build (state);
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return fail ("cannot write " + file.getFullPathName());
        lv2Entries.push_back ({ &preset, std::move (state) });
    }

    if (! writeText (lv2Bundle.getChildFile ("manifest.ttl"), Lv2PresetBundle::manifest (lv2Entries)) ||
        ! writeText (lv2Bundle.getChildFile ("presets.ttl"), Lv2PresetBundle::presets (lv2Entries)))
        return fail ("cannot write " + lv2Bundle.getFullPathName());

    std::cout << "Wrote " << presets.size() << " presets to " << vst3Folder.getFullPathName() << " and "
              << lv2Bundle.getFullPathName() << "\n";
    return 0;
}
