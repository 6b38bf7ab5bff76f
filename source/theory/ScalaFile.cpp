#include "theory/ScalaFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>
#include <vector>

namespace corvane
{
namespace
{
    constexpr double periodCents = 1200.0;
    // Cents written with a few decimals, as files usually are, still make an exact period.
    constexpr double periodTolerance = 1.0e-6;

    // The text is a view into the caller's buffer, so a Line must not outlive the string passed to
    // readScalaFile.
    struct Line
    {
        int number; // counting from 1, as an editor shows it
        std::string_view text;
    };

    std::string onLine (int number, const std::string& what)
    {
        return "line " + std::to_string (number) + ": " + what;
    }

    bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    }

    std::string_view trimmedStart (std::string_view text) noexcept
    {
        while (! text.empty() && isBlank (text.front()))
            text.remove_prefix (1);
        return text;
    }

    /** The lines that are not comments, with their numbers. */
    std::vector<Line> contentLines (std::string_view text)
    {
        // Blank lines are kept, because an empty description is valid and dropping it would shift
        // the count and pitches up by one. Comment lines are skipped but still counted, so
        // messages give the line's place in the whole file.
        std::vector<Line> lines;
        int number = 0;
        while (! text.empty())
        {
            ++number;
            const auto end = text.find ('\n');
            // Without a final newline, end is npos and substr takes all that remains. In a file
            // with CRLF endings the '\r' stays on the line, which is why isBlank counts it as
            // blank.
            const auto line = text.substr (0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr (end + 1);
            if (! line.empty() && line.front() == '!')
                continue;
            lines.push_back ({ number, line });
        }
        return lines;
    }

    /** The first word of a line: the number, without what follows it. */
    std::string_view firstWord (std::string_view text) noexcept
    {
        text = trimmedStart (text);
        size_t length = 0;
        while (length < text.size() && ! isBlank (text[length]))
            ++length;
        return text.substr (0, length);
    }

    // The whole word must be consumed, so "12x" is refused, as are an empty word and a value too
    // large for long long. A minus sign is accepted here, leaving the callers to check the range.
    std::optional<long long> wholeNumber (std::string_view word) noexcept
    {
        long long value = 0;
        const auto [end, error] = std::from_chars (word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size() || word.empty())
            return std::nullopt;
        return value;
    }

    std::optional<double> decimalNumber (std::string_view word) noexcept
    {
        // std::from_chars takes no leading '+', which Scala files may carry.
        if (! word.empty() && word.front() == '+')
            word.remove_prefix (1);
        if (word.empty() || (word.front() == '-' && word.size() == 1))
            return std::nullopt;
        // Fixed format stops at an exponent, so "7.0e2" leaves characters over and is refused.
        double value = 0.0;
        const auto [end, error] =
            std::from_chars (word.data(), word.data() + word.size(), value, std::chars_format::fixed);
        if (error != std::errc() || end != word.data() + word.size() || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    /** A pitch in cents, or the message for a word that is not one. */
    std::pair<std::optional<double>, std::string> pitchOf (std::string_view word)
    {
        if (word.empty())
            return { std::nullopt, "a pitch is missing" };

        // The dot alone decides the unit: "700.0" is 700 cents, while "700" would be the ratio
        // 700/1.
        if (word.find ('.') != std::string_view::npos)
        {
            if (const auto cents = decimalNumber (word))
                return { *cents, {} };
            return { std::nullopt, "\"" + std::string (word) + "\" is not a number of cents" };
        }

        // With no slash, substr takes the whole word and the denominator is 1, so "2" means 2/1.
        // For "3/2" the result is 1200 * log2(1.5), about 701.955 cents.
        const auto slash = word.find ('/');
        const auto numerator = wholeNumber (word.substr (0, slash));
        const auto denominator =
            slash == std::string_view::npos ? std::optional<long long> (1) : wholeNumber (word.substr (slash + 1));
        if (! numerator || ! denominator)
            return { std::nullopt, "\"" + std::string (word) + "\" is not a ratio" };
        // The logarithm needs a positive ratio, and this also keeps a zero denominator out of the
        // division.
        if (*numerator <= 0 || *denominator <= 0)
            return { std::nullopt, "the ratio " + std::string (word) + " is not above zero" };
        return { 1200.0 * std::log2 (static_cast<double> (*numerator) / static_cast<double> (*denominator)), {} };
    }

    bool isText (std::string_view text) noexcept
    {
        for (const auto c : text)
            if (c == '\0')
                return false;
        return true;
    }

    std::string tooLargeMessage()
    {
        return "the file is too large for a Scala tuning file";
    }

    /** Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
        U+10FFFF). */
    bool isUtf8 (std::string_view bytes) noexcept
    {
        for (size_t i = 0; i < bytes.size();)
        {
            const auto lead = static_cast<unsigned char> (bytes[i]);
            const size_t length = lead < 0x80           ? 1
                                  : (lead >> 5) == 0x6  ? 2
                                  : (lead >> 4) == 0xe  ? 3
                                  : (lead >> 3) == 0x1e ? 4
                                                        : 0;
            if (length == 0 || i + length > bytes.size())
                return false;
            unsigned long code = length == 1 ? lead : lead & (0x7fu >> length);
            for (size_t k = 1; k < length; ++k)
            {
                const auto next = static_cast<unsigned char> (bytes[i + k]);
                if ((next & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3fu);
            }
            constexpr unsigned long smallestOfLength[] = { 0, 0, 0x80, 0x800, 0x10000 };
            if (code < smallestOfLength[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
            i += length;
        }
        return true;
    }

    /** The file's text as UTF-8: as it is when it is UTF-8 already, else read as Latin-1. */
    std::string asUtf8 (std::string bytes)
    {
        if (isUtf8 (bytes))
            return bytes;
        std::string text;
        text.reserve (bytes.size() * 2);
        for (const auto c : bytes)
        {
            const auto byte = static_cast<unsigned char> (c);
            if (byte < 0x80)
            {
                text += c;
                continue;
            }
            text += static_cast<char> (0xc0 | (byte >> 6));
            text += static_cast<char> (0x80 | (byte & 0x3f));
        }
        return text;
    }
} // namespace

ScalaReading readScalaFile (std::string_view text)
{
    ScalaReading reading;
    const auto refuse = [&reading] (std::string message)
    {
        reading.error = std::move (message);
        reading.tuning.reset();
        return reading;
    };

    if (text.size() > largestScalaFileBytes)
        return refuse (tooLargeMessage());
    if (! isText (text))
        return refuse ("this is not a text file");

    const auto lines = contentLines (text);
    if (lines.empty())
        return refuse ("the file has no description line");
    reading.description = std::string (lines[0].text);
    while (! reading.description.empty() && isBlank (reading.description.back()))
        reading.description.pop_back();

    if (lines.size() < 2)
        return refuse ("the file ends before the number of notes");
    const auto& countLine = lines[1];
    const auto count = wholeNumber (firstWord (countLine.text));
    if (! count)
        return refuse (onLine (countLine.number, "the number of notes is not a whole number"));
    if (*count != 12)
        return refuse (onLine (countLine.number, "the tuning has " + std::to_string (*count) +
                                                     " notes; only tunings of 12 notes can be used"));

    TwelveToneTuning tuning;
    for (size_t degree = 1; degree <= 12; ++degree)
    {
        if (lines.size() < 2 + degree)
            return refuse ("the file ends after " + std::to_string (degree - 1) + " of its 12 pitches");
        const auto& line = lines[1 + degree];
        const auto [cents, problem] = pitchOf (firstWord (line.text));
        if (! cents)
            return refuse (onLine (line.number, problem));

        if (degree == 12)
        {
            if (std::fabs (*cents - periodCents) > periodTolerance)
                return refuse (onLine (line.number, "the period (the last pitch) must be 2/1 or 1200 cents"));
        }
        else if (! (*cents >= 0.0 && *cents < periodCents))
        {
            return refuse (onLine (line.number, "the pitch must be at least 0 and below 1200 cents"));
        }
        else
        {
            tuning.cents[degree] = *cents;
        }
    }

    reading.tuning = tuning;
    return reading;
}

ScalaFileText loadScalaFile (const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status (path, error);
    if (! std::filesystem::exists (status))
        return { std::nullopt, "there is no such file" };
    if (std::filesystem::is_directory (status))
        return { std::nullopt, "this is a folder, not a Scala tuning file" };

    // Read once, whatever it is: a pipe can be read only once, and its size is not known
    // before. One byte past the largest says it is too large without reading all of it.
    std::ifstream file (path, std::ios::binary);
    std::string bytes (largestScalaFileBytes + 1, '\0');
    file.read (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    if (! file.is_open() || file.bad())
        return { std::nullopt, "the file cannot be read" };
    bytes.resize (static_cast<size_t> (file.gcount()));
    if (bytes.size() > largestScalaFileBytes)
        return { std::nullopt, tooLargeMessage() };
    return { asUtf8 (std::move (bytes)), {} };
}

std::string writeScalaFile (const TwelveToneTuning& tuning, std::string_view description)
{
    std::string text = "! Written by Corvane\n";
    // A description of several lines would make its later lines pitches, and one that starts
    // like a comment would be skipped as one.
    if (! description.empty() && description.front() == '!')
        text += ' ';
    for (const auto c : description)
        text += c == '\n' || c == '\r' ? ' ' : c;
    text += "\n12\n";
    for (size_t degree = 1; degree < 12; ++degree)
    {
        // The shortest fixed notation that reads back to the same double, with its dot: up to
        // some 770 characters for the tiniest pitch above 0 cents.
        char buffer[1100];
        const auto [end, error] =
            std::to_chars (buffer, buffer + sizeof (buffer), tuning.cents[degree], std::chars_format::fixed);
        std::string number (buffer, error == std::errc() ? end : buffer);
        // A whole value such as 700 is written as "700", which would read back as a ratio; ".0"
        // keeps it in cents.
        if (number.find ('.') == std::string::npos)
            number += ".0";
        text += number + "\n";
    }
    text += "2/1\n";
    return text;
}
} // namespace corvane
