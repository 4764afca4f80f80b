#pragma once

#include "processor/TalvorineAudioProcessor.h"

// Sets a parameter by its plain value, as a host's automation would.
inline void setPlain (TalvorineAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float plainValue (TalvorineAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
