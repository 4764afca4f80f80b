#pragma once

#include <array>
#include <cstddef>

// The parameter table: identifier, name, kind, range, default and item texts
// of every parameter, in host order. Hosts store automation and projects
// under the identifiers and show the names, ranges and texts, so none of them
// ever changes. The layout, the snapshot indices and the editor's attachments
// all read this one table.
namespace ParameterIds
{
// Positions in the table, for reading a snapshot of every value.
enum Index : std::size_t
{
    ptnSpeedIndex,
    ptnSyncSpeedIndex,
    ptnShapeIndex,
    ptnPattern1Index,
    ptnPattern2Index,
    ptnWidthIndex,
    ptnEnvToIndex,
    envSpeedIndex,
    envSensIndex,
    toneColorIndex,
    toneSlopeIndex,
    modPtnIndex,
    modEnvIndex,
    mainFrequencyIndex,
    mainResonanceIndex,
    inputLevelIndex,
    outputLevelIndex,
    ptn2PhaseIndex,
    driftIndex,
    ptnSyncIndex,
    ptn1FlipIndex,
    ptn2FlipIndex,
    envFlipIndex,
    harmonicIndex,
    count
};

enum class Kind
{
    continuous, // a float in the range
    choice,     // an item index
    toggle      // a switch: 0 or 1
};

struct Range
{
    float start, end, interval;
};

struct Items
{
    const char* const* texts;
    std::size_t count;
};

struct Definition
{
    Index index;
    const char* id;
    const char* name;
    Kind kind;
    Range range;
    // The plain value: a float, an item index, or 0 or 1 for a switch.
    float defaultValue;
    Items items;
};

inline constexpr int kVersionHint = 1;

// Every switch is read this one way, from its plain value.
constexpr bool isOn (float switchValue)
{
    return switchValue > 0.5f;
}

// Every continuous control shares one 0..1 range on a 0.01 grid.
inline constexpr Range kUnitRange{ 0.0f, 1.0f, 0.01f };

namespace items
{
inline constexpr const char* syncNoteValues[]{ "2",    "1",    "1/2d", "1/1t", "1/2", "1/4d", "1/2t", "1/4", "1/5",
                                               "1/8d", "1/4t", "1/7",  "1/8",  "1/9", "1/8t", "1/16", "1/32" };
inline constexpr const char* waveforms[]{ "SINE", "TRIANGLE", "SAWTOOTH", "RAMP", "SQUARE", "PULSE", "RANDOM" };
inline constexpr const char* patternNumbers[]{ "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13" };
inline constexpr const char* slopes[]{ "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" };
inline constexpr const char* shifts[]{ "-1/2", "-1/2t", "-1/4", "-1/4t", "-1/8", "0",
                                       "1/8",  "1/4t",  "1/4",  "1/2t",  "1/2" };
} // namespace items

constexpr Definition continuous (Index index, const char* id, const char* name, float defaultValue)
{
    return { index, id, name, Kind::continuous, kUnitRange, defaultValue, { nullptr, 0 } };
}

template <std::size_t n>
constexpr Definition choice (Index index, const char* id, const char* name, const char* const (&texts)[n],
                             int defaultItem)
{
    return { index,
             id,
             name,
             Kind::choice,
             { 0.0f, static_cast<float> (n - 1), 1.0f },
             static_cast<float> (defaultItem),
             { texts, n } };
}

constexpr Definition toggle (Index index, const char* id, const char* name, bool defaultOn)
{
    return { index, id, name, Kind::toggle, { 0.0f, 1.0f, 1.0f }, defaultOn ? 1.0f : 0.0f, { nullptr, 0 } };
}

inline constexpr std::array table{
    continuous (ptnSpeedIndex, "PTNSpeed", "PTN Speed", 0.66f),
    choice (ptnSyncSpeedIndex, "PTNSyncSpeed", "PTN Sync Speed", items::syncNoteValues, 7),
    choice (ptnShapeIndex, "PTNShape", "PTN Shape", items::waveforms, 2),
    choice (ptnPattern1Index, "PTNPattern1", "PTN Pattern 1", items::patternNumbers, 1),
    choice (ptnPattern2Index, "PTNPattern2", "PTN Pattern 2", items::patternNumbers, 2),
    continuous (ptnWidthIndex, "PTNWidth", "PTN Width", 1.0f),
    continuous (ptnEnvToIndex, "PTNEnvTo", "PTN Env To", 0.5f),
    continuous (envSpeedIndex, "ENVSpeed", "ENV Speed", 0.5f),
    continuous (envSensIndex, "ENVSens", "ENV Sens", 0.0f),
    continuous (toneColorIndex, "TONEColor", "TONE Color", 0.5f),
    choice (toneSlopeIndex, "TONESlope", "TONE Slope", items::slopes, 0),
    continuous (modPtnIndex, "MODPtn", "MOD Pattern", 0.75f),
    continuous (modEnvIndex, "MODEnv", "MOD Envelope", 0.25f),
    continuous (mainFrequencyIndex, "MAINFrequency", "MAIN Frequency", 0.5f),
    continuous (mainResonanceIndex, "MAINResonance", "MAIN Resonance", 0.25f),
    continuous (inputLevelIndex, "INPUTLevel", "INPUT Level", 0.68f),
    continuous (outputLevelIndex, "OUTPUTLevel", "OUTPUT Level", 0.68f),
    choice (ptn2PhaseIndex, "PTN2Phase", "PTN 2 Shift", items::shifts, 5),
    continuous (driftIndex, "Drift", "MAIN Drift", 0.0f),
    toggle (ptnSyncIndex, "PTNSync", "PTN Sync", false),
    toggle (ptn1FlipIndex, "PTN1Flip", "PTN 1 Flip", false),
    toggle (ptn2FlipIndex, "PTN2Flip", "PTN 2 Flip", false),
    toggle (envFlipIndex, "ENVFlip", "ENV Flip", false),
    toggle (harmonicIndex, "Harmonic", "MAIN Spectral", true),
};

constexpr bool rowsSitAtTheirIndices()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].index != i)
            return false;
    return true;
}

constexpr bool defaultsLieInTheirRanges()
{
    for (const auto& row : table)
        if (row.defaultValue < row.range.start || row.defaultValue > row.range.end)
            return false;
    return true;
}
// One row per index, each at its own position.
static_assert (table.size() == count && rowsSitAtTheirIndices());
static_assert (defaultsLieInTheirRanges());

// Identifiers in host order.
inline constexpr std::array<const char*, count> all = []
{
    std::array<const char*, count> ids{};
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = table[i].id;
    return ids;
}();

// Identifiers by name, for the editor's attachments and the tests.
inline constexpr const char* ptnSpeed = table[ptnSpeedIndex].id;
inline constexpr const char* ptnSyncSpeed = table[ptnSyncSpeedIndex].id;
inline constexpr const char* ptnShape = table[ptnShapeIndex].id;
inline constexpr const char* ptnPattern1 = table[ptnPattern1Index].id;
inline constexpr const char* ptnPattern2 = table[ptnPattern2Index].id;
inline constexpr const char* ptnWidth = table[ptnWidthIndex].id;
inline constexpr const char* ptnEnvTo = table[ptnEnvToIndex].id;
inline constexpr const char* envSpeed = table[envSpeedIndex].id;
inline constexpr const char* envSens = table[envSensIndex].id;
inline constexpr const char* toneColor = table[toneColorIndex].id;
inline constexpr const char* toneSlope = table[toneSlopeIndex].id;
inline constexpr const char* modPtn = table[modPtnIndex].id;
inline constexpr const char* modEnv = table[modEnvIndex].id;
inline constexpr const char* mainFrequency = table[mainFrequencyIndex].id;
inline constexpr const char* mainResonance = table[mainResonanceIndex].id;
inline constexpr const char* inputLevel = table[inputLevelIndex].id;
inline constexpr const char* outputLevel = table[outputLevelIndex].id;
inline constexpr const char* ptn2Phase = table[ptn2PhaseIndex].id;
inline constexpr const char* drift = table[driftIndex].id;
inline constexpr const char* ptnSync = table[ptnSyncIndex].id;
inline constexpr const char* ptn1Flip = table[ptn1FlipIndex].id;
inline constexpr const char* ptn2Flip = table[ptn2FlipIndex].id;
inline constexpr const char* envFlip = table[envFlipIndex].id;
inline constexpr const char* harmonic = table[harmonicIndex].id;
} // namespace ParameterIds
