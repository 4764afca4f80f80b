#pragma once

#include <juce_core/juce_core.h>

// JUCE's XML parser reads past the end of text that is not valid UTF-8, so
// outside text is checked with this before it is parsed.
inline bool isValidUtf8 (const void* data, int sizeInBytes)
{
    return sizeInBytes > 0 && juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), sizeInBytes);
}
