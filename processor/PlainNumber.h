#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Reads text that is a plain finite decimal number. Anything else (words,
// "nan", "inf", numbers too large for a double) is refused rather than
// guessed at.
inline bool parsePlainNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}
