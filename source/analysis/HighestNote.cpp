#include "analysis/HighestNote.h"

#include "theory/NoteNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace corvane
{
namespace
{
    std::string_view trimmed (std::string_view text) noexcept
    {
        const auto isSpace = [] (char c) { return std::isspace (static_cast<unsigned char> (c)) != 0; };
        while (! text.empty() && isSpace (text.front()))
            text.remove_prefix (1);
        while (! text.empty() && isSpace (text.back()))
            text.remove_suffix (1);
        return text;
    }

    bool isHzUnit (std::string_view text) noexcept
    {
        return text.size() == 2 && (text[0] == 'h' || text[0] == 'H') && (text[1] == 'z' || text[1] == 'Z');
    }

    /** A frequency written as a plain decimal number, with "Hz" after it or not. */
    std::optional<double> parseHz (std::string_view text) noexcept
    {
        // from_chars would also take a minus sign, "inf" or "nan", so the first character is
        // checked beforehand.
        if (text.empty() || ! (std::isdigit (static_cast<unsigned char> (text.front())) || text.front() == '.'))
            return std::nullopt;
        double hz = 0.0;
        // The fixed format stops at an exponent: "2e3" leaves "e3", which is no unit, so the text
        // is refused.
        const auto [end, error] =
            std::from_chars (text.data(), text.data() + text.size(), hz, std::chars_format::fixed);
        if (error != std::errc())
            return std::nullopt;
        const auto unit = trimmed (text.substr (static_cast<size_t> (end - text.data())));
        if (! unit.empty() && ! isHzUnit (unit))
            return std::nullopt;
        return hz;
    }
} // namespace

int clampedToHighestNoteChoices (int note) noexcept
{
    return std::clamp (note, highestNoteChoices.first, highestNoteChoices.last);
}

double highestNoteFactor (int highestNote) noexcept
{
    return std::exp2 ((clampedToHighestNoteChoices (highestNote) - defaultHighestNote) / 12.0);
}

std::optional<long long> nearestMidiNote (double hz) noexcept
{
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return std::nullopt;
    // Adding 0.5 before the floor sends ties upward: 2093 Hz comes to about 96.0, then 96.5, and
    // gives 96.
    return static_cast<long long> (std::floor (69.0 + 12.0 * std::log2 (hz / 440.0) + 0.5));
}

std::optional<long long> parseHighestNote (std::string_view text)
{
    text = trimmed (text);
    if (text.empty())
        return std::nullopt;
    // A leading letter settles it: text that fails as a note name is not tried again as a
    // frequency.
    if (std::isalpha (static_cast<unsigned char> (text.front())))
        return parseMidiNote (text);
    if (const auto hz = parseHz (text))
        return nearestMidiNote (*hz);
    return std::nullopt;
}
} // namespace corvane
