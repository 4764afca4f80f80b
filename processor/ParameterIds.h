#pragma once

#include <array>
#include <cstddef>

// Parameter identifiers: hosts store automation and projects under these
// names, so they never change.
namespace ParameterIds
{
inline constexpr const char* ptnSpeed = "PTNSpeed";
inline constexpr const char* ptnSyncSpeed = "PTNSyncSpeed";
inline constexpr const char* ptnShape = "PTNShape";
inline constexpr const char* ptnPattern1 = "PTNPattern1";
inline constexpr const char* ptnPattern2 = "PTNPattern2";
inline constexpr const char* ptnWidth = "PTNWidth";
inline constexpr const char* ptnEnvTo = "PTNEnvTo";
inline constexpr const char* envSpeed = "ENVSpeed";
inline constexpr const char* envSens = "ENVSens";
inline constexpr const char* toneColor = "TONEColor";
inline constexpr const char* toneSlope = "TONESlope";
inline constexpr const char* modPtn = "MODPtn";
inline constexpr const char* modEnv = "MODEnv";
inline constexpr const char* mainFrequency = "MAINFrequency";
inline constexpr const char* mainResonance = "MAINResonance";
inline constexpr const char* inputLevel = "INPUTLevel";
inline constexpr const char* outputLevel = "OUTPUTLevel";
inline constexpr const char* ptn2Phase = "PTN2Phase";
inline constexpr const char* drift = "Drift";
inline constexpr const char* ptnSync = "PTNSync";
inline constexpr const char* ptn1Flip = "PTN1Flip";
inline constexpr const char* ptn2Flip = "PTN2Flip";
inline constexpr const char* envFlip = "ENVFlip";
inline constexpr const char* harmonic = "Harmonic";

// Host-visible order.
inline constexpr std::array<const char*, 24> all{
    ptnSpeed,    ptnSyncSpeed, ptnShape,  ptnPattern1, ptnPattern2, ptnWidth,      ptnEnvTo,      envSpeed,
    envSens,     toneColor,    toneSlope, modPtn,      modEnv,      mainFrequency, mainResonance, inputLevel,
    outputLevel, ptn2Phase,    drift,     ptnSync,     ptn1Flip,    ptn2Flip,      envFlip,       harmonic,
};

inline constexpr int kVersionHint = 1;

// Positions in `all`, for reading a snapshot of every value.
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
static_assert (count == all.size());
} // namespace ParameterIds
