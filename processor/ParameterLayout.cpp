#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::ParameterID idOf (const char* identifier)
{
    return { identifier, ParameterIds::kVersionHint };
}

// Every continuous control shares one 0..1 range on a 0.01 grid.
void addFloat (Layout& layout, const char* identifier, const char* name, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        idOf (identifier), name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), defaultValue));
}

void addChoice (Layout& layout, const char* identifier, const char* name, const juce::StringArray& items,
                int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (identifier), name, items, defaultIndex));
}

void addSwitch (Layout& layout, const char* identifier, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (identifier), name, defaultValue));
}

juce::StringArray syncNoteValues()
{
    return { "2",    "1",    "1/2d", "1/1t", "1/2", "1/4d", "1/2t", "1/4", "1/5",
             "1/8d", "1/4t", "1/7",  "1/8",  "1/9", "1/8t", "1/16", "1/32" };
}

juce::StringArray waveformNames()
{
    return { "SINE", "TRIANGLE", "SAWTOOTH", "RAMP", "SQUARE", "PULSE", "RANDOM" };
}

juce::StringArray patternNumbers()
{
    return { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13" };
}

juce::StringArray slopes()
{
    return { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" };
}

juce::StringArray shiftValues()
{
    return { "-1/2", "-1/2t", "-1/4", "-1/4t", "-1/8", "0", "1/8", "1/4t", "1/4", "1/2t", "1/2" };
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TalvorineAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIds;
    Layout layout;
    addFloat (layout, id::ptnSpeed, "PTN Speed", 0.66f);
    addChoice (layout, id::ptnSyncSpeed, "PTN Sync Speed", syncNoteValues(), 7);
    addChoice (layout, id::ptnShape, "PTN Shape", waveformNames(), 2);
    addChoice (layout, id::ptnPattern1, "PTN Pattern 1", patternNumbers(), 1);
    addChoice (layout, id::ptnPattern2, "PTN Pattern 2", patternNumbers(), 2);
    addFloat (layout, id::ptnWidth, "PTN Width", 1.0f);
    addFloat (layout, id::ptnEnvTo, "PTN Env To", 0.5f);
    addFloat (layout, id::envSpeed, "ENV Speed", 0.5f);
    addFloat (layout, id::envSens, "ENV Sens", 0.0f);
    addFloat (layout, id::toneColor, "TONE Color", 0.5f);
    addChoice (layout, id::toneSlope, "TONE Slope", slopes(), 0);
    addFloat (layout, id::modPtn, "MOD Pattern", 0.75f);
    addFloat (layout, id::modEnv, "MOD Envelope", 0.25f);
    addFloat (layout, id::mainFrequency, "MAIN Frequency", 0.5f);
    addFloat (layout, id::mainResonance, "MAIN Resonance", 0.25f);
    addFloat (layout, id::inputLevel, "INPUT Level", 0.68f);
    addFloat (layout, id::outputLevel, "OUTPUT Level", 0.68f);
    addChoice (layout, id::ptn2Phase, "PTN 2 Shift", shiftValues(), 5);
    addFloat (layout, id::drift, "MAIN Drift", 0.0f);
    addSwitch (layout, id::ptnSync, "PTN Sync", false);
    addSwitch (layout, id::ptn1Flip, "PTN 1 Flip", false);
    addSwitch (layout, id::ptn2Flip, "PTN 2 Flip", false);
    addSwitch (layout, id::envFlip, "ENV Flip", false);
    addSwitch (layout, id::harmonic, "MAIN Spectral", true);
    return layout;
}
