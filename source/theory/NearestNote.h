#pragma once

#include "theory/Scales.h"
#include "theory/Tuning.h"
#include "theory/Yardstick.h"

#include <optional>

namespace corvane
{
/** The scale step nearest to a pitch. */
struct NearestNote
{
    int midiNote = 0;           // the step's MIDI note: root + semitonesAboveRoot
    float cents = 0.0f;         // deviation from the step's target frequency, positive is sharp
    int semitonesAboveRoot = 0; // negative below the root

    bool operator== (const NearestNote& other) const noexcept = default;
};

/** The scale step nearest to a frequency, relative to a root note, in a tuning system.
    Other scales than chromatic search the steps -48..+48 of the scale; the chromatic scale
    rounds to the nearest semitone (equal temperament) or to the nearest of the twelve just
    ratios within the octave. Empty when the step's MIDI note falls outside 0..127 or the
    frequency is not a positive finite number. */
std::optional<NearestNote> nearestScaleStep (float frequencyHz, int rootNote, TuningSystem tuning,
                                             Scale scale) noexcept;

/** The same under a yardstick: exactly the above for the default one; with an anchored tuning,
    the nearest of the scale's steps within four octaves either way, ties to the lower. */
std::optional<NearestNote> nearestScaleStep (float frequencyHz, int rootNote, TuningSystem tuning, Scale scale,
                                             const Yardstick& yardstick) noexcept;
} // namespace corvane
