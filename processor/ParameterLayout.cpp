/*
 * Builds one JUCE parameter object per row of the parameter table and gathers them, in table
 * order, into the layout that the processor's constructor passes to its value tree state.
 */
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterIds::Definition& row)
{
    using Kind = ParameterIds::Kind;
    const juce::ParameterID id{ row.id, ParameterIds::kVersionHint };
    switch (row.kind)
    {
    case Kind::continuous:
        return std::make_unique<juce::AudioParameterFloat> (
            id, row.name, juce::NormalisableRange<float> (row.range.start, row.range.end, row.range.interval),
            row.defaultValue);
    case Kind::choice:
    {
        juce::StringArray texts;
        for (size_t i = 0; i < row.items.count; ++i)
            texts.add (row.items.texts[i]);
        // For a choice the default is an item index stored as a float: 7 for PTN Sync Speed
        // selects "1/4".
        return std::make_unique<juce::AudioParameterChoice> (id, row.name, texts, static_cast<int> (row.defaultValue));
    }
    case Kind::toggle:
        // Leaves for the return below the switch, which also gives the function a result on its
        // last path.
        break;
    }
    return std::make_unique<juce::AudioParameterBool> (id, row.name, ParameterIds::isOn (row.defaultValue));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TalvorineAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : ParameterIds::table)
        layout.add (makeParameter (row));
    return layout;
}
