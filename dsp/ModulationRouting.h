#pragma once

// The share by which MAIN Drift at 1 lowers the left cutoff.
inline constexpr float kMaxDriftDrop = 0.2f;
// ENV Sens at 1 lets the envelope move the pattern by twice its level.
inline constexpr float kEnvSensScale = 2.0f;

// Per-sample ramps of the controls the routing reads, one chunk long.
struct ModulationRamps
{
    const float* ptnSpeed;
    const float* ptnEnvTo;
    const float* envSens; // already scaled: 0..kEnvSensScale
    const float* modPtn;
    const float* modEnv;
    const float* frequency;
    const float* driftScale; // 1 - 0.2 * drift
};

// From the envelope: the pattern's free step rate (Hz), its depth (0..1) and
// the envelope's pull on the cutoff (1 - MOD Envelope .. 1).
void computeModulationControls (const float* envelope, const ModulationRamps& ramps, float* stepRates, float* depth,
                                float* envelopeFactor, int numSamples);

// Turns the pattern outputs (overwritten) into the left and right cutoffs in
// Hz. Without `patternMovesCutoff` (the "MAIN Spectral" switch off) the
// pattern gates the lanes instead of moving the cutoff. Without
// `rightLaneHeard` (a mono host) the right lane is left as it is and its
// cutoffs are the left's before the drift.
void computeCutoffs (float* patternToCutoff1, float* patternToCutoff2, const float* depth, const float* envelopeFactor,
                     float* lane0, float* lane1, const ModulationRamps& ramps, bool patternMovesCutoff,
                     bool rightLaneHeard, int numSamples);

// The controls that set how low the cutoff can go, as plain values.
struct CutoffControls
{
    float frequency;
    float modPtn;
    float modEnv;
    float drift;
    float envSens; // the control, 0..1
    float ptnEnvTo;
    bool patternMovesCutoff;
};

// The lowest cutoff in Hz that these controls let the routing reach, wherever
// the envelope and the pattern are.
float lowestCutoff (const CutoffControls& controls) noexcept;
