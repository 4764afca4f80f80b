#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iterator>

// The 24 parameters as a host sees them, in host order: identifier, display
// name, text at the default, and the largest plain value (1 for continuous
// controls and switches, the last item index for choices). Plain values
// divided by the largest one are what hosts send and read.
struct HostedParameter
{
    const char* id;
    const char* name;
    const char* defaultText;
    float maximum;
};

inline constexpr HostedParameter kHostedParameters[] = {
    { "PTNSpeed", "PTN Speed", "0.66", 1 },
    { "PTNSyncSpeed", "PTN Sync Speed", "1/4", 16 },
    { "PTNShape", "PTN Shape", "SAWTOOTH", 6 },
    { "PTNPattern1", "PTN Pattern 1", "2", 12 },
    { "PTNPattern2", "PTN Pattern 2", "3", 12 },
    { "PTNWidth", "PTN Width", "1.00", 1 },
    { "PTNEnvTo", "PTN Env To", "0.50", 1 },
    { "ENVSpeed", "ENV Speed", "0.50", 1 },
    { "ENVSens", "ENV Sens", "0.00", 1 },
    { "TONEColor", "TONE Color", "0.50", 1 },
    { "TONESlope", "TONE Slope", "6 dB/oct", 3 },
    { "MODPtn", "MOD Pattern", "0.75", 1 },
    { "MODEnv", "MOD Envelope", "0.25", 1 },
    { "MAINFrequency", "MAIN Frequency", "0.50", 1 },
    { "MAINResonance", "MAIN Resonance", "0.25", 1 },
    { "INPUTLevel", "INPUT Level", "0.68", 1 },
    { "OUTPUTLevel", "OUTPUT Level", "0.68", 1 },
    { "PTN2Phase", "PTN 2 Shift", "0", 10 },
    { "Drift", "MAIN Drift", "0.00", 1 },
    { "PTNSync", "PTN Sync", "Off", 1 },
    { "PTN1Flip", "PTN 1 Flip", "Off", 1 },
    { "PTN2Flip", "PTN 2 Flip", "Off", 1 },
    { "ENVFlip", "ENV Flip", "Off", 1 },
    { "Harmonic", "MAIN Spectral", "On", 1 },
};

// Hosts know parameters by name; LV2 hosts list them in their own order.
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Points HOME at a fresh folder of the temporary directory: the LV2 host
// also scans ~/.lv2, where installed copies of the plug-in or its presets
// would shadow the build under test.
inline void useTemporaryHome (const char* folderName)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folderName);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}
