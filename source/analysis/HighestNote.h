#pragma once

#include <optional>
#include <string_view>

/** The highest note the pitch detector listens for. By default the detector hears up to C6, as
    it always has; a violin, flute, piccolo or soprano reaches above that, and the setting lets
    it hear up to C8. The note is a MIDI note; its pitch is concert pitch (A4 = 440 Hz), since
    the range is a property of the detector, not of the tuning a take is measured against.
    Pure functions, safe on any thread; none allocates. */
namespace corvane
{
/** The notes the setting takes, both ends included: C6 to C8. */
struct HighestNoteChoices
{
    int first;
    int last;

    constexpr bool contains (long long note) const noexcept { return note >= first && note <= last; }
};
inline constexpr HighestNoteChoices highestNoteChoices { 84, 108 };

/** C6: the detector's range as it always was. */
inline constexpr int defaultHighestNote = highestNoteChoices.first;

/** The factor by which the highest searched and accepted frequencies lie above their values
    at C6: 2^((note - C6) / 12), exactly 1 at C6, so that the default's limits are its own
    constants to the bit. A note outside the choices counts as the nearest choice. */
double highestNoteFactor (int highestNote) noexcept;

/** A note clamped to the choices: a note outside them counts as the nearest choice. */
int clampedToHighestNoteChoices (int note) noexcept;

/** The MIDI note nearest to a frequency in Hz in concert pitch; a frequency exactly between two
    notes goes to the upper one. Nothing for a frequency that is not positive and finite. */
std::optional<long long> nearestMidiNote (double hz) noexcept;

/** A highest note as a person writes it: a note name with its octave ("C7", "f#6", "Bb7"), or
    a frequency in Hz ("2093", "2093.0", "2093 Hz"), which stands for its nearest note. Not
    limited to the choices (see highestNoteChoices.contains); nothing when the text is neither. */
std::optional<long long> parseHighestNote (std::string_view text);
} // namespace corvane
