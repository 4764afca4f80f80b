// Command-line front end of the plug-in: runs the real processor outside a
// host and tells what a host would see.

#include "processor/TalvorineAudioProcessor.h"

#include <iostream>

namespace
{
// Unpacks the four bytes of a code from the highest down, so 0x41424344 gives "ABCD".
juce::String fourCharCode (int code)
{
    juce::String text;
    // The mask comes after the shift, so sign bits that a negative code drags in are dropped.
    for (int shift = 24; shift >= 0; shift -= 8)
        text << static_cast<char> ((code >> shift) & 0xff);
    return text;
}

void printIdentity (const TalvorineAudioProcessor& processor)
{
    std::cout << "Plug-in        " << processor.getName() << "\n"
              << "Maker          " << JucePlugin_Manufacturer << " (" << fourCharCode (JucePlugin_ManufacturerCode)
              << ")\n"
              << "Plug-in code   " << fourCharCode (JucePlugin_PluginCode) << "\n"
              << "Version        " << JucePlugin_VersionString << "\n"
              << "LV2 URI        " << JucePlugin_LV2URI << "\n";
}

void printParameters (const TalvorineAudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    std::cout << "\n" << parameters.size() << " parameters (index, identifier, name, default):\n";
    for (const auto* parameter : parameters)
    {
        // The identifier belongs to the ranged type, not the base class; a parameter of another
        // kind still gets its row, with a blank identifier column.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String();
        // The default is a normalised value from 0 to 1, which getText turns into the parameter's
        // own display text. Padding never shortens, so an overlong identifier or name pushes its
        // row out of line.
        std::cout << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 3) << "  "
                  << id.paddedRight (' ', 14) << parameter->getName (64).paddedRight (' ', 16)
                  << parameter->getText (parameter->getDefaultValue(), 64) << "\n";
    }
}

// Prepares the processor anew for each rate, hence the non-const reference, and leaves it prepared
// at 96000 Hz.
void printLatencies (TalvorineAudioProcessor& processor)
{
    std::cout << "\nLatency:\n";
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        // Must precede the output, which reports the values as they stand after preparing at this
        // rate.
        processor.prepareToPlay (rate, 512);
        std::cout << "  at " << rate << " Hz: " << processor.getLatencySamples() << " samples (oversampling "
                  << processor.oversamplingFactor << "x, filter " << processor.filterEngines[0].subSampleCount
                  << "x)\n";
    }
}
} // namespace

int main()
{
    // Declared before the processor so that JUCE is destroyed after it.
    const juce::ScopedJuceInitialiser_GUI juce;
    TalvorineAudioProcessor processor;
    printIdentity (processor);
    printParameters (processor);
    printLatencies (processor);
    return 0;
}
