#pragma once

#include "theory/NoteNames.h"
#include "theory/Scales.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane
{
/** A transposing instrument reads notes as written: written = sounding + transposition
    (a B-flat clarinet's +2 names a sounding Bb3 "C4"). */
inline constexpr int lowestTransposition = -24;
inline constexpr int highestTransposition = 24;

/** An instrument and the transposition its players read in. */
struct TranspositionPreset
{
    const char* name;
    int semitones;
};

inline constexpr std::array<TranspositionPreset, 10> transpositionPresets { {
    { "Concert pitch", 0 },
    { "Bb clarinet, trumpet, soprano sax", 2 },
    { "A clarinet", 3 },
    { "F horn", 7 },
    { "Eb alto sax", 9 },
    { "Eb clarinet", -3 },
    { "Bb tenor sax", 14 },
    { "Eb baritone sax", 21 },
    { "Guitar", 12 },
    { "Piccolo", -12 },
} };

/** The preset of a transposition, if one has it. */
std::optional<TranspositionPreset> transpositionPresetFor (int semitones) noexcept;

/** A transposition typed or stored: a whole number ("+2", "-3", "14") within the range. */
std::optional<int> parseTransposition (std::string_view text) noexcept;

/** How notes are named. The defaults name every note as the note spelling choice alone does. */
struct NoteNaming
{
    NoteSpelling spelling = defaultNoteSpelling;
    int transposition = 0;    // lowestTransposition..highestTransposition
    bool spellForKey = false; // seven-note scales take consecutive letters from the root's

    bool operator== (const NoteNaming& other) const noexcept = default;
};

/** The name a musician reads for a sounding MIDI note, in the key of a sounding root and a
    scale: transposed as written, then spelled. Spelled for the key, the degrees of a
    seven-note scale take consecutive letters from the root's letter (the root itself spelled
    as the spelling choice spells it), with up to two sharps or flats ("F##", "Bbb"); every
    other note, and a degree the letter rule would give three accidentals or a letter that
    contradicts its degree label, is spelled by the spelling choice. The octave number is the
    letter's ("B#3" is MIDI 60). Any thread. */
std::string writtenNoteName (int soundingMidiNote, const NoteNaming& naming, int soundingRootNote, Scale scale);
} // namespace corvane
