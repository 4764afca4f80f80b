/*
 * Lays out a VST3 preset in memory as header, component state and chunk list. The list comes last,
 * so its offset is worked out from the state's size before anything is written. The order of the
 * writes is the file format itself: adding or resizing a field means changing kHeaderBytes and the
 * offsets with it.
 */
#include "Vst3PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int kFormatVersion = 1;
constexpr int kClassIdChars = 32;
// 48 bytes, which is also where the component state starts.
constexpr int kHeaderBytes = 4 + 4 + kClassIdChars + 8;
constexpr int kChunkListEntries = 1;
} // namespace

juce::String Vst3PresetFile::componentClassId()
{
    // The id JUCE's VST3 wrapper registers for this plug-in. Outside
    // Windows its bytes come in the order the file spells them.
    const auto id = juce::VST3ClientExtensions::convertJucePluginId (
        JucePlugin_ManufacturerCode, JucePlugin_PluginCode, juce::VST3ClientExtensions::InterfaceType::component);
    juce::String text;
    // Padding keeps two digits per byte: 10 becomes "0A", not "A", so 16 bytes give 32 characters.
    for (const auto byte : id)
        text << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
    return text;
}

juce::MemoryBlock Vst3PresetFile::build (const juce::MemoryBlock& componentState)
{
    juce::MemoryOutputStream out;
    const auto stateBytes = static_cast<juce::int64> (componentState.getSize());
    // A state of 1000 bytes puts the list at 1048.
    const auto listOffset = static_cast<juce::int64> (kHeaderBytes) + stateBytes;

    out.write ("VST3", 4);
    out.writeInt (kFormatVersion);
    const auto classId = componentClassId();
    jassert (classId.length() == kClassIdChars);
    out.write (classId.toRawUTF8(), kClassIdChars);
    out.writeInt64 (listOffset);
    out.write (componentState.getData(), componentState.getSize());

    out.write ("List", 4);
    out.writeInt (kChunkListEntries);
    out.write ("Comp", 4);
    out.writeInt64 (kHeaderBytes);
    out.writeInt64 (stateBytes);
    return out.getMemoryBlock();
}
