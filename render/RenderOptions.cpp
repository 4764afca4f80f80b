/*
 * Turns a command line into a RenderOptions in one pass from left to right. Each turn of the loop
 * matches one argument, takes the argument behind it where the option needs a value, checks that
 * value and stores it. Helpers and branches report trouble as a message string in which empty
 * means success, and the first message ends the pass. Options given twice overwrite the earlier
 * value, apart from the parameter settings, which pile up, and a second input file, which is an
 * error.
 */
#include "RenderOptions.h"

#include "processor/PlainNumber.h"

#include <cmath>

namespace
{
// Both bounds are allowed: for low 8000, the text "8000" passes. A number out of range has already
// been written to value by the time it is refused, so callers copy value into the options only
// when the returned message is empty.
juce::String parseBoundedNumber (const juce::String& option, const juce::String& text, double low, double high,
                                 double& value)
{
    if (! parsePlainNumber (text, value) || value < low || value > high)
        return option + " needs a number from " + juce::String (low) + " to " + juce::String (high) + ", not '" + text +
               "'";
    return {};
}
} // namespace

juce::String parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    // Set before the loop so that -o can replace it. A relative name is resolved against the
    // working directory; getChildFile returns an absolute path as it stands, so both kinds work
    // here and below.
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile ("talvorine-render.wav");

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Moves the loop's own index, captured by reference, so that the next turn starts behind
        // the value. The value is taken whatever it looks like: "--start -4" yields "-4" and not
        // an unknown option.
        const auto needsValue = [&] (juce::String& value) -> juce::String
        {
            if (i + 1 >= arguments.size())
                return argument + " needs a value";
            value = arguments[++i];
            return {};
        };

        juce::String value, error;
        double number = 0.0;

        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "--info")
            options.showInfo = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--preset")
        {
            if ((error = needsValue (value)).isEmpty())
                options.presetName = value;
        }
        else if (argument == "--play")
            options.playing = true;
        else if (argument == "--mono")
            options.mono = true;
        else if (argument == "--sse2")
            options.sse2 = true;
        else if (argument == "-o" || argument == "--output")
        {
            if ((error = needsValue (value)).isEmpty())
                options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "-r" || argument == "--rate")
        {
            // The && chain stops at the first message. The number is not parsed when the value is
            // missing, and that message is not overwritten by a second one.
            if ((error = needsValue (value)).isEmpty() &&
                (error = parseBoundedNumber (argument, value, 8000.0, 384000.0, number)).isEmpty())
                options.sampleRate = number;
        }
        else if (argument == "-b" || argument == "--block")
        {
            if ((error = needsValue (value)).isEmpty() &&
                (error = parseBoundedNumber (argument, value, 1.0, 65536.0, number)).isEmpty())
            {
                // A fraction is refused instead of cut off: floor (512.5) is 512, which is less
                // than 512.5. The cast below cannot overflow, as the number is at most 65536.
                if (std::floor (number) < number)
                    error = argument + " needs a whole number, not '" + value + "'";
                options.blockSize = static_cast<int> (number);
            }
        }
        else if (argument == "-p" || argument == "--param")
        {
            if ((error = needsValue (value)).isEmpty())
            {
                // Splits at the first "=", so "PTNShape=4" gives "PTNShape" and "4". Without any
                // "=" the identifier would be the whole text, hence the separate contains check.
                // Whether such a parameter exists is not looked up here.
                const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto text = value.fromFirstOccurrenceOf ("=", false, false);
                if (id.isEmpty() || ! value.contains ("=") || ! parsePlainNumber (text, number))
                    error = argument + " needs ID=VALUE with a number, not '" + value + "'";
                else
                    options.parameterValues.emplace_back (id, number);
            }
        }
        else if (argument == "--tempo")
        {
            if ((error = needsValue (value)).isEmpty() &&
                (error = parseBoundedNumber (argument, value, 1.0, 999.0, number)).isEmpty())
                options.tempo = number;
        }
        else if (argument == "--start")
        {
            if ((error = needsValue (value)).isEmpty() &&
                (error = parseBoundedNumber (argument, value, -1.0e6, 1.0e6, number)).isEmpty())
                options.startBeats = number;
        }
        else if (argument == "--seconds")
        {
            if ((error = needsValue (value)).isEmpty() &&
                (error = parseBoundedNumber (argument, value, 0.1, 600.0, number)).isEmpty())
                options.demoSeconds = number;
        }
        else if (argument.startsWith ("-"))
            error = "unknown option '" + argument + "'";
        else if (options.input != juce::File())
            error = "only one input file can be given";
        else
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

        // Options stored before the faulty argument stay set, so a caller that gets a message
        // should not use the struct.
        if (error.isNotEmpty())
            return error;
    }
    return {};
}
