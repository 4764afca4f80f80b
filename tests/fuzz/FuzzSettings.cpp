// Writes arbitrary bytes as the editor's settings file and opens an editor:
// it must never crash, and the editor must open between half and full size.

#include "gui/WrappedTalvorineAudioProcessorEditor.h"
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
    const auto folder = juce::File::createTempFile ("talvorine-fuzz-settings");
    folder.createDirectory();
    WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = folder;
    processor = new TalvorineAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto file = WrappedTalvorineAudioProcessorEditor::settingsOptions().getDefaultFile();
    file.replaceWithData (data, size);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    const int width = editor->getWidth();
    if (width < 512 || width > 1024 || editor->getHeight() < 216 || editor->getHeight() > 432)
        std::abort();
    return 0;
}
