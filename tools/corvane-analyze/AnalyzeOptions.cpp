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

std::optional<long long> parseNoteNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;

    if (std::isdigit (static_cast<unsigned char> (text[0])) || text[0] == '-' || text[0] == '+')
        return parseInteger (text);

    // A name: letter, accidentals, then the octave number (which may be negative).
    const auto octaveStart = text.find_first_of ("-0123456789");
    if (octaveStart == std::string::npos || octaveStart == 0)
        return std::nullopt;
    const auto pitch = pitchClassOfName (text.substr (0, octaveStart));
    const auto octave = parseInteger (text.substr (octaveStart));
    if (! pitch.has_value() || ! octave.has_value() || *octave < -10 || *octave > 20)
        return std::nullopt;
    return (*octave + 1) * 12 + *pitch;
}

std::optional<int> parseRootNote (const std::string& text)
{
    const auto midiNote = parseNoteNumber (text);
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

namespace
{
    std::string scaleList()
    {
        std::string list;
        for (const auto* name : scaleNames)
            list += std::string (list.empty() ? "" : ", ") + name;
        return list;
    }

    /** Reads the value of an option that takes one into options; an error text when it is not
        a valid value. */
    std::optional<std::string> applyValue (const std::string& option, const std::string& value, Options& options,
                                           std::vector<std::string>& warnings)
    {
        if (option == "--root")
        {
            const auto root = parseRootNote (value);
            if (! root)
                return "root '" + quotable (value) + "' is not a note (use a MIDI number or a name such as C4 or F#3)";
            if (*root != *parseNoteNumber (value))
                warnings.push_back ("root '" + quotable (value) + "' is outside C2..F#5, the plug-in's range; using " +
                                    midiNoteToName (*root, NoteSpelling::sharps));
            options.rootNote = *root;
        }
        else if (option == "--scale")
        {
            const auto scale = parseScale (value);
            if (! scale)
                return "unknown scale '" + quotable (value) + "' (one of: " + scaleList() + ")";
            options.scale = *scale;
        }
        else if (option == "--tuning")
        {
            const auto tuning = parseTuning (value);
            if (! tuning)
                return "unknown tuning '" + quotable (value) + "' (use equal or just)";
            options.tuning = *tuning;
        }
        else if (option == "--spelling")
        {
            const auto spelling = parseSpelling (value);
            if (! spelling)
                return "unknown spelling '" + quotable (value) + "' (use flats or sharps)";
            options.spelling = *spelling;
        }
        else if (value.empty())
        {
            return quotable (option) + " needs a value";
        }
        else if (option == "--plot")
        {
            options.plotPath = value;
        }
        else
        {
            options.plotDirectory = value;
        }
        return std::nullopt;
    }

    bool takesValue (const std::string& option)
    {
        for (const auto* name : { "--root", "--scale", "--tuning", "--spelling", "--plot", "--plot-dir" })
            if (option == name)
                return true;
        return false;
    }

    std::optional<std::string> checkCombination (const Options& options)
    {
        if (options.inputPaths.empty())
            return "no input file given (see --help)";
        if (std::count (options.inputPaths.begin(), options.inputPaths.end(), "-") > 1)
            return "standard input ('-') can be read only once";
        if (! options.plotPath.empty() && ! options.plotDirectory.empty())
            return "--plot and --plot-dir cannot be used together";
        if (! options.plotPath.empty() && options.inputPaths.size() > 1)
            return "--plot takes one input file; use --plot-dir DIR for several";
        return std::nullopt;
    }
} // namespace

ParseResult parseArguments (const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> warnings;
    const auto failure = [] (const std::string& error) { return ParseResult { std::nullopt, error, {} }; };

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // --option=value is the same as --option value.
        const auto equals = argument.rfind ("--", 0) == 0 ? argument.find ('=') : std::string::npos;
        const auto option = argument.substr (0, equals);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt : std::optional<std::string> (argument.substr (equals + 1));

        if (option == "--help" || option == "-h")
        {
            if (attached)
                return failure (quotable (option) + " takes no value");
            options.help = true;
            return { options, {}, warnings };
        }
        if (option == "--version")
        {
            if (attached)
                return failure (quotable (option) + " takes no value");
            options.version = true;
            return { options, {}, warnings };
        }

        if (takesValue (option))
        {
            if (! attached && i + 1 >= arguments.size())
                return failure (quotable (option) + " needs a value");
            const auto value = attached ? *attached : arguments[++i];
            if (const auto error = applyValue (option, value, options, warnings))
                return failure (*error);
        }
        else if (option == "--raw" || option == "--summary" || option == "--quiet")
        {
            if (attached)
                return failure (quotable (option) + " takes no value");
            (option == "--raw" ? options.raw : option == "--summary" ? options.summary : options.quiet) = true;
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            return failure ("unknown option '" + quotable (argument) + "'");
        }
        else
        {
            options.inputPaths.push_back (argument);
        }
    }

    if (const auto error = checkCombination (options))
        return failure (*error);
    return { options, {}, warnings };
}

std::string usage()
{
    std::string text =
        "usage: corvane-analyze [options] FILE...\n"
        "\n"
        "Analyses the pitch of audio files the way the Corvane plug-in does and writes CSV to\n"
        "standard output: one row per 2048-sample frame, or with --summary one row per note sung.\n"
        "Reads " +
        std::string (readableFormats) +
        "; FILE '-' reads WAV, FLAC or Ogg Vorbis data\n"
        "from standard input. Several files are analysed in parallel; with more than one, the\n"
        "frame rows start with a file column. Every option may also be written --option=value.\n"
        "\n"
        "options:\n"
        "  --root NOTE        root note: MIDI number or name such as C4 or F#3 (default 60 = C4),\n"
        "                     kept within C2..F#5 as in the plug-in\n"
        "  --scale NAME       scale, any of the plug-in's scale names, case-insensitive (default Major)\n"
        "  --tuning equal|just  tuning system (default equal)\n"
        "  --spelling flats|sharps  how note names are written (default flats)\n"
        "  --raw              report the detector's unsmoothed frequency; it gives sharper per-note\n"
        "                     figures at note changes and shows vibrato\n"
        "  --summary          per file, one row per note sung and an 'all' row: frames, seconds,\n"
        "                     median, mean and spread (interquartile range) of the cents, and the\n"
        "                     share of frames within the plug-in's in-tune window of +-15 cents\n"
        "  --plot PNG         draw a picture of the whole take (one input file)\n"
        "  --plot-dir DIR     draw a picture of each input as DIR/<name>.png\n"
        "  --quiet            no progress line on a terminal\n"
        "  --version          show the version\n"
        "  --help             show this text\n"
        "\n"
        "What it hears: pitches from about 63.5 Hz to 1077 Hz (C2 to C6); a tone above that range\n"
        "is reported an octave or more lower. A note outside the scale is reported as the nearest\n"
        "scale step with a large deviation (C#4 in C major reads as D4 -100). The smoothed\n"
        "frequency lags note changes and hides vibrato; --raw shows both. Level, peak, RMS and\n"
        "clipping look at each frame's last 512 samples, as the plug-in's meter does.\n"
        "\n"
        "Exit status: 0 when every file was analysed, 1 when a file failed, 2 for a usage error.\n"
        "\n"
        "scales:";
    for (const auto* name : scaleNames)
        text += std::string (" \"") + name + "\"";
    return text + "\n";
}
} // namespace corvane::analyze
