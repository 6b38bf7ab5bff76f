#pragma once

#include <array>

namespace corvane
{
/** How the steps above the root are tuned. Numbered as the "Tuning System" choice. */
enum class TuningSystem
{
    equalTemperament = 0,
    just = 1
};

/** The tuning system everything starts with. */
inline constexpr TuningSystem defaultTuningSystem = TuningSystem::equalTemperament;

inline constexpr std::array<TuningSystem, 2> allTuningSystems { TuningSystem::equalTemperament, TuningSystem::just };

inline constexpr std::array<const char*, 2> tuningSystemNames { "Equal Temperament", "Just Intonation" };

/** Frequency ratio of each pitch class above the root in just intonation (5-limit), stored as
    the nearest single-precision values. */
inline constexpr std::array<float, 12> justIntonationRatios { 1.0f,        16.0f / 15.0f, 9.0f / 8.0f,   6.0f / 5.0f,
                                                              5.0f / 4.0f, 4.0f / 3.0f,   45.0f / 32.0f, 3.0f / 2.0f,
                                                              8.0f / 5.0f, 5.0f / 3.0f,   9.0f / 5.0f,   15.0f / 8.0f };

/** The root notes the plug-in and its tools accept, C2..F#5, and the root they start with (C4).
    Every way of setting the root (MIDI, the step buttons, a restored state, a command line)
    clamps or checks against this one range. */
inline constexpr int lowestRootNote = 36;
inline constexpr int highestRootNote = 78;
inline constexpr int defaultRootNote = 60;

/** Frequency in Hz of a MIDI note in equal temperament, note 69 at 440 Hz (single precision). */
float rootFrequency (int rootMidiNote) noexcept;

/** Frequency in Hz of the step n semitones (any sign) above a root of rootHz. Step 0 is the
    root and every twelfth step an exact octave of it in both systems. */
float stepFrequency (TuningSystem tuning, float rootHz, int n) noexcept;
} // namespace corvane
