// Writes arbitrary bytes as the editor's settings file and opens an editor:
// it must never crash or hang, and the editor must open between half and
// full size.

#include "FuzzHost.h"
#include "gui/WrappedTalvorineAudioProcessorEditor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzedProcessor();
    const auto folder = juce::File::createTempFile ("talvorine-fuzz-settings");
    folder.createDirectory();
    WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto file = WrappedTalvorineAudioProcessorEditor::settingsOptions().getDefaultFile();
    file.replaceWithData (data, size);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (fuzzedProcessor().createEditor());
    const int width = editor->getWidth();
    if (width < 512 || width > 1024 || editor->getHeight() < 216 || editor->getHeight() > 432)
        std::abort();
    return 0;
}
