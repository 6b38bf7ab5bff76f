#include "AnalyzeOptions.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace corvane::analyze
{
namespace
{
    /** An argument as an error message may quote it: control characters (a newline pasted into
        a shell, say) written as escapes, so that every error stays on one line. */
    std::string quotable (const std::string& text)
    {
        static constexpr char hexDigits[] = "0123456789abcdef";
        std::string quoted;
        for (const auto c : text)
        {
            const auto byte = static_cast<unsigned char> (c);
            if (byte == '\n')
                quoted += "\\n";
            else if (byte == '\r')
                quoted += "\\r";
            else if (byte == '\t')
                quoted += "\\t";
            else if (byte < 0x20 || byte == 0x7f)
                quoted += std::string ("\\x") + hexDigits[byte >> 4] + hexDigits[byte & 0xf];
            else
                quoted += c;
        }
        return quoted;
    }

    std::string lowerCase (std::string text)
    {
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text;
    }

    /** A whole decimal integer with an optional sign, nothing else; saturates far outside
        the int range rather than overflowing. */
    std::optional<long long> parseInteger (const std::string& text)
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
            if (! std::isdigit (static_cast<unsigned char> (text[position])))
                return std::nullopt;
            value = std::min (value * 10 + (text[position] - '0'), static_cast<long long> (INT_MAX));
        }
        return negative ? -value : value;
    }

    std::optional<int> pitchClassOfName (const std::string& name)
    {
        static constexpr int naturals[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
        const auto letter = std::toupper (static_cast<unsigned char> (name[0]));
        if (letter < 'A' || letter > 'G')
            return std::nullopt;

        auto pitch = naturals[letter - 'A'];
        for (size_t i = 1; i < name.size(); ++i)
        {
            if (name[i] == '#')
                ++pitch;
            else if (name[i] == 'b')
                --pitch;
            else
                return std::nullopt;
        }
        return pitch;
    }

    std::optional<TuningSystem> parseTuning (const std::string& text)
    {
        const auto lower = lowerCase (text);
        if (lower == "equal")
            return TuningSystem::equalTemperament;
        if (lower == "just")
            return TuningSystem::just;
        return std::nullopt;
    }

    std::optional<NoteSpelling> parseSpelling (const std::string& text)
    {
        const auto lower = lowerCase (text);
        if (lower == "flats")
            return NoteSpelling::flats;
        if (lower == "sharps")
            return NoteSpelling::sharps;
        return std::nullopt;
    }
} // namespace

std::optional<int> parseRootNote (const std::string& text)
{
    if (text.empty())
        return std::nullopt;

    std::optional<long long> midiNote;
    if (std::isdigit (static_cast<unsigned char> (text[0])) || text[0] == '-' || text[0] == '+')
    {
        midiNote = parseInteger (text);
    }
    else
    {
        // A name: letter, accidentals, then the octave number (which may be negative).
        const auto octaveStart = text.find_first_of ("-0123456789");
        if (octaveStart == std::string::npos || octaveStart == 0)
            return std::nullopt;
        const auto pitch = pitchClassOfName (text.substr (0, octaveStart));
        const auto octave = parseInteger (text.substr (octaveStart));
        if (! pitch.has_value() || ! octave.has_value() || *octave < -10 || *octave > 20)
            return std::nullopt;
        midiNote = (*octave + 1) * 12 + *pitch;
    }

    if (! midiNote.has_value())
        return std::nullopt;
    return static_cast<int> (
        std::clamp (*midiNote, static_cast<long long> (lowestRootNote), static_cast<long long> (highestRootNote)));
}

std::optional<Scale> parseScale (const std::string& text)
{
    const auto wanted = lowerCase (text);
    for (size_t i = 0; i < scaleNames.size(); ++i)
        if (lowerCase (scaleNames[i]) == wanted)
            return allScales[i];
    return std::nullopt;
}

ParseResult parseArguments (const std::vector<std::string>& arguments)
{
    Options options;
    bool haveInput = false;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takeValue = [&]() -> std::optional<std::string>
        {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };

        if (argument == "--help" || argument == "-h")
        {
            options.help = true;
            return { options, {} };
        }
        if (argument == "--raw")
        {
            options.raw = true;
        }
        else if (argument == "--root" || argument == "--scale" || argument == "--tuning" || argument == "--spelling")
        {
            const auto value = takeValue();
            if (! value.has_value())
                return { std::nullopt, quotable (argument) + " needs a value" };

            if (argument == "--root")
            {
                const auto root = parseRootNote (*value);
                if (! root)
                    return { std::nullopt, "root '" + quotable (*value) +
                                               "' is not a note (use a MIDI number or a name such as C4 or F#3)" };
                options.rootNote = *root;
            }
            else if (argument == "--scale")
            {
                const auto scale = parseScale (*value);
                if (! scale)
                    return { std::nullopt, "unknown scale '" + quotable (*value) + "'" };
                options.scale = *scale;
            }
            else if (argument == "--tuning")
            {
                const auto tuning = parseTuning (*value);
                if (! tuning)
                    return { std::nullopt, "unknown tuning '" + quotable (*value) + "' (use equal or just)" };
                options.tuning = *tuning;
            }
            else
            {
                const auto spelling = parseSpelling (*value);
                if (! spelling)
                    return { std::nullopt, "unknown spelling '" + quotable (*value) + "' (use flats or sharps)" };
                options.spelling = *spelling;
            }
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            return { std::nullopt, "unknown option '" + quotable (argument) + "'" };
        }
        else
        {
            if (haveInput)
                return { std::nullopt, "more than one input file given" };
            options.inputPath = argument;
            haveInput = true;
        }
    }

    if (! haveInput)
        return { std::nullopt, "no input file given (see --help)" };
    return { options, {} };
}

std::string usage()
{
    std::string text =
        "usage: corvane-analyze [options] FILE\n"
        "\n"
        "Analyses the pitch of an audio file (WAV, AIFF, FLAC or Ogg Vorbis) the way the Corvane\n"
        "plug-in does and writes one CSV row per 2048-sample frame to standard output.\n"
        "\n"
        "options:\n"
        "  --root NOTE        root note: MIDI number or name such as C4 or F#3 (default 60 = C4),\n"
        "                     kept within C2..F#5 as in the plug-in\n"
        "  --scale NAME       scale, any of the plug-in's scale names, case-insensitive (default Major)\n"
        "  --tuning equal|just  tuning system (default equal)\n"
        "  --spelling flats|sharps  how note names are written (default flats)\n"
        "  --raw              report the detector's unsmoothed frequency\n"
        "  --help             show this text\n"
        "\n"
        "scales:";
    for (const auto* name : scaleNames)
        text += std::string (" \"") + name + "\"";
    return text + "\n";
}
} // namespace corvane::analyze
