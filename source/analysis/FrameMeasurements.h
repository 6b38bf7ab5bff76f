#pragma once

#include <cstddef>

namespace corvane
{
/** Samples in one analysed frame; frames are consecutive and do not overlap. */
inline constexpr int frameLength = 2048;

/** The level and clipping measurements look at the newest quarter of the frame only, so they
    follow the input quickly. */
inline constexpr int levelSpanLength = 512;

/** Frame energy (sum of squares) from which a frame counts as loud enough to analyse. It is
    also the pitch detector's gate; a sine of amplitude A gives about 1024 * A * A. */
inline constexpr double energyGate = 0.3;

/** A peak at or above this counts as clipping. */
inline constexpr float clippingThreshold = 0.9886f;

/** How loud a frame is, by its energy E. */
enum class InputLevel
{
    silent = 0,     // E <= 0
    tooQuiet = 1,   // 0 < E < energyGate
    loudEnough = 2, // E >= energyGate
};

/** Peak and RMS of the last levelSpanLength samples of a frame. */
struct LevelMeasurement
{
    float peak = 0.0f;
    float rms = 0.0f;
};

/** Measures the newest levelSpanLength samples of a frame of frameLength samples, oldest first. */
LevelMeasurement measureLevel (const float* frame) noexcept;

/** Sum of the squares of all frameLength samples, in double precision and sample order. */
double frameEnergy (const float* frame) noexcept;

/** The level class of a frame energy. */
InputLevel inputLevelOf (double energy) noexcept;
} // namespace corvane
