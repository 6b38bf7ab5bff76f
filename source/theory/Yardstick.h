#pragma once

#include "theory/Temperament.h"
#include "theory/Tuning.h"

#include <optional>

namespace corvane
{
/** The reference pitch A4 = a4Hz: the range a musician may set, in steps of 0.1 Hz, and the
    concert pitch it starts at. */
inline constexpr float lowestReferencePitchHz = 380.0f;
inline constexpr float highestReferencePitchHz = 480.0f;
inline constexpr float defaultReferencePitchHz = 440.0f;

/** A twelve-tone tuning put in place of the tuning system: its pitch classes, and where its
    first degree lies: on the root (the root keeps its equal-tempered pitch from the reference,
    as just intonation does), or on a fixed pitch class (A4 then sounds exactly at the reference
    and every other note follows from the tuning, as a harpsichord is tuned from a fork). */
struct AnchoredTuning
{
    TwelveToneTuning tuning;
    std::optional<int> anchorPitchClass; // empty: on the root

    bool operator== (const AnchoredTuning& other) const noexcept = default;
};

/** What a musician measures against: the reference pitch and, when set, a tuning that replaces
    the tuning system. The default is the concert pitch in the tuning system chosen. */
struct Yardstick
{
    float a4Hz = defaultReferencePitchHz;
    std::optional<AnchoredTuning> tuning;

    bool operator== (const Yardstick& other) const noexcept = default;
};

/** Frequency in Hz of a MIDI note in equal temperament from the reference: note 69 at a4Hz.
    At 440 Hz exactly rootFrequency's. */
float equalTemperedFrequency (int midiNote, float a4Hz) noexcept;

/** Frequency in Hz of the step n semitones (any sign) above the root note under a yardstick:
    the tuning system's step from the root's equal-tempered pitch, or the anchored tuning's. */
float yardstickStepFrequency (const Yardstick& yardstick, TuningSystem tuning, int rootNote, int n) noexcept;
} // namespace corvane
