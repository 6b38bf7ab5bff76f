/*
 * Converts between MIDI note numbers and note names, and labels the semitones above a root by
 * scale degree. Parsing splits a name where its octave number begins and reads both parts
 * separately; writing splits the number into pitch class and octave. Both count octaves so that
 * C-1 is note 0. Interval labels try the degree's own name first and fall back to the chromatic
 * one.
 */
#include "theory/NoteNames.h"

#include <algorithm>
#include <climits>

namespace corvane
{
namespace
{
    // Three names per degree 1..7: flattened, natural, sharpened.
    constexpr std::array<const char*, 21> degreeNames { "b1", "1",  "#1", "b2", "2",  "#2", "b3", "3",  "#3", "b4", "4",
                                                        "#4", "b5", "5",  "#5", "b6", "6",  "#6", "b7", "7",  "#7" };

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    /** A whole decimal integer with an optional sign, nothing else; saturates far outside the
        int range rather than overflowing. */
    std::optional<long long> parseInteger (std::string_view text)
    {
        size_t position = 0;
        bool negative = false;
        if (position < text.size() && (text[position] == '-' || text[position] == '+'))
            negative = text[position++] == '-';
        if (position == text.size())
            return std::nullopt;

        long long value = 0;
        for (; position < text.size(); ++position)
        {
            if (! isDigit (text[position]))
                return std::nullopt;
            // Capping after each digit keeps the next multiplication by ten well inside long long,
            // however many digits follow.
            value = std::min (value * 10 + (text[position] - '0'), static_cast<long long> (INT_MAX));
        }
        return negative ? -value : value;
    }

    /** The pitch class (before wrapping into 0..11) of a letter and its accidentals. */
    std::optional<int> pitchOfName (std::string_view name)
    {
        // Reads the first character unchecked, so the name must not be empty; parseMidiNote
        // ensures this by refusing an octave at position 0.
        const auto letter = name[0] >= 'a' && name[0] <= 'g' ? name[0] - 'a' + 'A' : name[0];
        if (letter < 'A' || letter > 'G')
            return std::nullopt;

        // The letters name the major scale's degrees from C.
        auto pitch = majorScaleSemitones[static_cast<size_t> ((letter - 'C' + 7) % 7)];
        for (const auto accidental : name.substr (1))
        {
            if (accidental == '#')
                ++pitch;
            else if (accidental == 'b')
                --pitch;
            else
                return std::nullopt;
        }
        // Left unwrapped so that accidentals can cross the octave: B#3 is 4 * 12 + 12 = 60, and
        // Cb4 is 5 * 12 - 1 = 59.
        return pitch;
    }
} // namespace

std::optional<long long> parseMidiNote (std::string_view text)
{
    if (text.empty())
        return std::nullopt;

    if (isDigit (text[0]) || text[0] == '-' || text[0] == '+')
        return parseInteger (text);

    // A name: letter, accidentals, then the octave number (which may be negative).
    const auto octaveStart = text.find_first_of ("-0123456789");
    // A plus sign does not start the octave, so in "C+4" it stays in the name part and is refused
    // there as an accidental.
    if (octaveStart == std::string_view::npos || octaveStart == 0)
        return std::nullopt;
    const auto pitch = pitchOfName (text.substr (0, octaveStart));
    const auto octave = parseInteger (text.substr (octaveStart));
    if (! pitch.has_value() || ! octave.has_value() || *octave < -10 || *octave > 20)
        return std::nullopt;
    return (*octave + 1) * 12 + *pitch;
}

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

    // The distance is not wrapped round the octave: degree 1 on semitone 11 gives 11, not -1, and
    // so has no degree name.
    const auto offset = semitone - majorScaleSemitones[static_cast<size_t> (degree - 1)];
    if (offset < -1 || offset > 1)
        return nullptr;

    // Each degree owns three entries, the natural in the middle: degree 7 on semitone 10 has
    // offset -1 and reads entry 18, "b7".
    return degreeNames[static_cast<size_t> ((degree - 1) * 3 + offset + 1)];
}

const char* intervalLabel (int degree, int semitone) noexcept
{
    if (const auto* name = intervalNameAsDegree (degree, semitone))
        return name;

    // Wrapping keeps the index inside the table even for a semitone outside 0..11.
    return chromaticIntervalNames[static_cast<size_t> (pitchClass (semitone))];
}
} // namespace corvane
