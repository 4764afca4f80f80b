/*
 * Defines the settings a render run starts from, the help text that describes them, and the parser
 * that fills them in. The member initialisers are the defaults for options that are not given;
 * parseRenderOptions writes over them.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What the command line asks for.
struct RenderOptions
{
    // The parser sets these three independently and reads on, so several can be true at once and
    // the caller decides which one wins.
    bool showHelp = false;
    bool showInfo = false;
    bool listPresets = false;
    juce::String presetName; // empty: the parameters' defaults
    juce::File input;        // none: the built-in demo loop
    // Empty until parseRenderOptions puts in the default file name.
    juce::File output;
    // Has no value unless -r was given, so a chosen rate can be told from the default of the
    // built-in loop.
    std::optional<double> sampleRate;
    int blockSize = 512;
    // In command line order, with repeated identifiers kept as separate entries.
    std::vector<std::pair<juce::String, double>> parameterValues;
    double tempo = 120.0;
    bool playing = false;
    double startBeats = 0.0;
    bool mono = false;
    bool sse2 = false;
    double demoSeconds = 8.0;
};

// The defaults and ranges in this text are typed by hand. A changed initialiser above (512, 120,
// 8) or a changed bound in the parser has to be changed here too.
inline constexpr const char* kRenderUsage =
    R"(Usage: talvorine-render [options] [INPUT.wav]

Runs the plug-in's processor over INPUT (or over a built-in drum loop when no
input is given) and writes the result as a 32-bit float WAV file.

Options:
  -o, --output FILE     where to write (default: talvorine-render.wav)
  -r, --rate HZ         sample rate of the built-in loop (default 44100);
                        an input file keeps its own rate
  -b, --block N         block size handed to the processor, 1 to 65536 (default 512)
      --preset NAME     start from a factory preset (see --list-presets);
                        --param settings change it further
  -p, --param ID=VALUE  set a parameter by identifier and plain value, e.g.
                        --param MAINFrequency=0.3 --param PTNShape=4 (repeatable)
      --tempo BPM       host tempo, 1 to 999 (default 120)
      --play            the host transport is playing (synced patterns restart)
      --start BEATS     transport position at the start (default 0)
      --mono            process in mono (a stereo input is mixed down)
      --sse2            run the filter's SSE2 form even where AVX is there
                        (the output is the same to the bit)
      --seconds S       length of the built-in loop, 0.1 to 600 (default 8)
      --info            print the plug-in's identity, parameters and latency
      --list-presets    print the factory presets' names and what they do
  -h, --help            show this text
)";

// Reads the arguments (without the program name). Returns an error message,
// or an empty string when the options are usable.
juce::String parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);
