#include "theory/NoteNaming.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace corvane
{
namespace
{
constexpr std::string_view letters = "CDEFGAB";

struct Spelled
{
    char letter;
    int accidental; // -2..+2 semitones from the letter's natural pitch class
};

/** The member degree (0-based, in rising order from the root) of a semitone above the root,
    when the scale has exactly seven members and the semitone is one of them. */
std::optional<int> sevenNoteDegree (Scale scale, int semitone) noexcept
{
    const auto members = semitonesInScale (scale);
    if (std::count (members.begin(), members.end(), true) != 7 || ! members[static_cast<size_t> (semitone)])
        return std::nullopt;
    return static_cast<int> (std::count (members.begin(), members.begin() + semitone, true));
}

std::optional<Spelled> spellInKey (int writtenNote, int writtenRoot, NoteSpelling spelling, Scale scale) noexcept
{
    const auto semitone = pitchClass (writtenNote - writtenRoot);
    const auto degree = sevenNoteDegree (scale, semitone);
    if (! degree.has_value())
        return std::nullopt;

    // A degree the scale labels otherwise (the Altered scale's "3" on a diminished fourth)
    // keeps the name that agrees with its label.
    const auto label = degreeNumbers (scale)[static_cast<size_t> (semitone)];
    if (label != 0 && label != *degree + 1)
        return std::nullopt;

    const auto& rootNames = spelling == NoteSpelling::sharps ? sharpNames : flatNames;
    const auto rootLetter = letters.find (rootNames[static_cast<size_t> (pitchClass (writtenRoot))][0]);
    const auto letterIndex = static_cast<size_t> ((static_cast<int> (rootLetter) + *degree) % 7);
    const auto accidental = pitchClass (writtenNote - majorScaleSemitones[letterIndex] + 6) - 6;
    if (accidental < -2 || accidental > 2)
        return std::nullopt;
    return Spelled { letters[letterIndex], accidental };
}

std::string nameOf (const Spelled& spelled, int writtenNote)
{
    std::string name (1, spelled.letter);
    name.append (static_cast<size_t> (std::abs (spelled.accidental)), spelled.accidental < 0 ? 'b' : '#');
    // The octave is the letter's: B#3 lies a semitone above B3.
    return name + std::to_string (octaveOf (writtenNote - spelled.accidental) - 1);
}
} // namespace

std::optional<TranspositionPreset> transpositionPresetFor (int semitones) noexcept
{
    for (const auto& preset : transpositionPresets)
        if (preset.semitones == semitones)
            return preset;
    return std::nullopt;
}

std::optional<int> parseTransposition (std::string_view text) noexcept
{
    if (! text.empty() && text.front() == '+')
        text.remove_prefix (1);
    int value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowestTransposition ||
        value > highestTransposition)
        return std::nullopt;
    return value;
}

std::string writtenNoteName (int soundingMidiNote, const NoteNaming& naming, int soundingRootNote, Scale scale)
{
    const auto written = soundingMidiNote + naming.transposition;
    if (naming.spellForKey)
        if (const auto spelled = spellInKey (written, soundingRootNote + naming.transposition, naming.spelling, scale))
            return nameOf (*spelled, written);
    return midiNoteToName (written, naming.spelling);
}
} // namespace corvane
