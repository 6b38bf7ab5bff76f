#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane
{
/** How the five black-key pitch classes are written. Numbered as the "Note Spelling" choice. */
enum class NoteSpelling
{
    flats = 0,
    sharps = 1
};

/** The spelling everything starts with. */
inline constexpr NoteSpelling defaultNoteSpelling = NoteSpelling::flats;

/** Every spelling, indexed by its choice index. */
inline constexpr std::array<NoteSpelling, 2> allNoteSpellings { NoteSpelling::flats, NoteSpelling::sharps };

/** The choice labels of the spellings, indexed by choice index. */
inline constexpr std::array<const char*, 2> noteSpellingNames { "Flats", "Sharps" };

/** The twelve pitch classes from C upward. */
inline constexpr std::array<const char*, 12> flatNames {
    "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"
};
inline constexpr std::array<const char*, 12> sharpNames { "C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B" };

/** The label of each semitone above the root when the scale gives it no degree number. */
inline constexpr std::array<const char*, 12> chromaticIntervalNames { "1",  "b2", "2",  "b3", "3",  "4",
                                                                      "#4", "5",  "b6", "6",  "b7", "7" };

/** The semitone above the root of each major-scale degree 1..7. */
inline constexpr std::array<int, 7> majorScaleSemitones { 0, 2, 4, 5, 7, 9, 11 };

/** Reduces any semitone count (or MIDI note) to its pitch class 0..11, also when negative. */
constexpr int pitchClass (int semitones) noexcept
{
    const auto remainder = semitones % 12;
    return remainder < 0 ? remainder + 12 : remainder;
}

/** Rounds the division by twelve towards minus infinity: the octave of a semitone count. */
constexpr int octaveOf (int semitones) noexcept
{
    return (semitones - pitchClass (semitones)) / 12;
}

/** The note's pitch-class name followed by its octave, e.g. 60 -> "C4", 61 -> "Db4" or "C#4",
    -1 -> "B-2". Any spelling value other than sharps spells with flats. Any thread. */
std::string midiNoteToName (int midiNote, NoteSpelling spelling);

/** A MIDI note number read from a number ("60", "+50", "-5") or from a name with an octave as
    midiNoteToName writes it, in either spelling and any letter case ("C4", "f#3", "Bb2", "C-1";
    accidentals may repeat, "B#3" is 60 and "Cb4" 59). Not limited to any range: numbers far
    outside the int range saturate there instead of overflowing, and an octave outside -10..20
    is not a note. Nothing when the text is not a note. Any thread. */
std::optional<long long> parseMidiNote (std::string_view text);

/** The name of scale degree 1..7 with the accidental that puts it on the given semitone
    (0..11 above the root), e.g. degree 3 on semitone 3 -> "b3". Null when the degree is
    outside 1..7 or the semitone lies more than one semitone from the degree's major-scale
    position. */
const char* intervalNameAsDegree (int degree, int semitone) noexcept;

/** The plot label of a semitone (0..11) above the root, given the degree number the scale
    assigns to it (0 for none): the degree's name when it fits, else the chromatic name.
    Never null. */
const char* intervalLabel (int degree, int semitone) noexcept;
} // namespace corvane
