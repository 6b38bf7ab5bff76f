#include "theory/NoteNames.h"

namespace corvane
{
namespace
{
    // Three names per degree 1..7: flattened, natural, sharpened.
    constexpr std::array<const char*, 21> degreeNames { "b1", "1",  "#1", "b2", "2",  "#2", "b3", "3",  "#3", "b4", "4",
                                                        "#4", "b5", "5",  "#5", "b6", "6",  "#6", "b7", "7",  "#7" };
} // namespace

std::string midiNoteToName (int midiNote, NoteSpelling spelling)
{
    const auto& names = spelling == NoteSpelling::sharps ? sharpNames : flatNames;
    const auto pitch = static_cast<size_t> (pitchClass (midiNote));
    return std::string (names[pitch]) + std::to_string (octaveOf (midiNote) - 1);
}

const char* intervalNameAsDegree (int degree, int semitone) noexcept
{
    if (degree < 1 || degree > 7)
        return nullptr;

    const auto offset = semitone - majorScaleSemitones[static_cast<size_t> (degree - 1)];
    if (offset < -1 || offset > 1)
        return nullptr;

    return degreeNames[static_cast<size_t> ((degree - 1) * 3 + offset + 1)];
}

const char* intervalLabel (int degree, int semitone) noexcept
{
    if (const auto* name = intervalNameAsDegree (degree, semitone))
        return name;

    return chromaticIntervalNames[static_cast<size_t> (pitchClass (semitone))];
}
} // namespace corvane
