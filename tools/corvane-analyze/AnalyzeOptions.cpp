#include "AnalyzeOptions.h"

#include "Diagnostics.h"

#include "analysis/FrameMeasurements.h"
#include "analysis/PitchDetector.h"
#include "presentation/Layout.h"
#include "review/CsvOutput.h"
#include "review/NoteEvents.h"
#include "review/TrackGeometry.h"
#include "theory/ScalaFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace corvane::analyze
{
namespace
{
    std::string lowerCase (std::string text)
    {
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text;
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

    bool isScalaFileName (const std::string& text)
    {
        return text.size() > 4 && lowerCase (text.substr (text.size() - 4)) == ".scl";
    }

    std::string temperamentList()
    {
        std::string list;
        for (const auto* name : temperamentNames)
            list += std::string (list.empty() ? "" : ", ") + name;
        return list;
    }

    /** A whole number given in full (digits only), within 1..highest. */
    std::optional<int> parseCount (const std::string& text, int highest)
    {
        int value = 0;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > highest)
            return std::nullopt;
        return value;
    }

    /** A moment in seconds given in full, such as 1.5 or -0.25, within a day either way. */
    std::optional<double> parseSeconds (const std::string& text)
    {
        constexpr double day = 24.0 * 60.0 * 60.0;
        double value = 0.0;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || ! std::isfinite (value) ||
            std::fabs (value) > day)
            return std::nullopt;
        return value;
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

    /** The roots the plug-in allows, as --help and the warning name them. */
    std::string rootRange()
    {
        return noteName (lowestRootNote) + ".." + noteName (highestRootNote);
    }

    std::string millisecondsText (double seconds)
    {
        return review::fixedPoint (seconds * 1000.0, 0) + " ms";
    }

    /** A note's pitch in concert pitch, for messages. */
    std::string hzText (int midiNote)
    {
        return review::fixedPoint (440.0 * std::exp2 ((midiNote - 69) / 12.0), 1) + " Hz";
    }

    std::string scaleList()
    {
        std::string list;
        for (const auto* name : scaleNames)
            list += std::string (list.empty() ? "" : ", ") + name;
        return list;
    }
} // namespace

review::TakeSettings Options::takeSettings (const std::optional<review::TakeSettings>& stored) const
{
    // Without stored settings every option counts, given or at its default; with them, only
    // the options given replace what was stored, each its own setting.
    const auto counts = [this, &stored] (const char* option) { return ! stored || given.count (option) > 0; };
    auto settings = stored.value_or (review::TakeSettings {});
    if (counts ("--root"))
        settings.rootNote = rootNote;
    if (counts ("--scale"))
        settings.scale = scale;
    if (counts ("--tuning"))
    {
        settings.tuningSystem = tuning;
        settings.yardstick.tuning = yardstick.tuning;
    }
    if (stored && given.count ("--tuning-from") > 0 && tuningFrom && settings.yardstick.tuning)
        settings.yardstick.tuning->anchorPitchClass = *tuningFrom;
    if (counts ("--a4"))
        settings.yardstick.a4Hz = yardstick.a4Hz;
    if (counts ("--spelling"))
        settings.spelling = spelling;
    if (counts ("--transpose"))
        settings.transposition = transposition;
    if (counts ("--key-spelling"))
        settings.spellForKey = keySpelling;
    if (counts ("--highest"))
        settings.highestNote = highestNote;
    return settings;
}

review::AnalysisSettings Options::analysisSettings (const std::optional<review::TakeSettings>& stored) const
{
    return takeSettings (stored).analysisSettings (raw ? review::FrequencySource::detector
                                                       : review::FrequencySource::smoothed);
}

std::string noteName (int midiNote)
{
    return midiNoteToName (midiNote, NoteSpelling::sharps);
}

std::string highestNoteRange()
{
    return noteName (highestNoteChoices.first) + ".." + noteName (highestNoteChoices.last);
}

std::optional<std::string> Options::readTuningFile()
{
    if (tuningFile.empty())
        return std::nullopt;

    auto chosen = TuningChoice::fromScalaFileAt (tuningFile);
    if (auto* error = std::get_if<std::string> (&chosen))
        return "tuning file " + quote (tuningFile) + ": " + *error;

    yardstick.tuning = std::get<TuningChoice> (std::move (chosen));
    if (tuningFrom.has_value())
        yardstick.tuning->anchorPitchClass = *tuningFrom;
    return std::nullopt;
}

review::FrequencySource Options::figureSource() const noexcept
{
    return smoothed ? review::FrequencySource::smoothed : review::FrequencySource::reviewTrack;
}

std::optional<int> parseRootNote (const std::string& text)
{
    const auto midiNote = parseMidiNote (text);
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
    /** Ends the reading of the arguments where it stands: an error, --help or --version. */
    struct ReadingEnds
    {
        ParseResult result;
    };

    ReadingEnds failure (std::string error)
    {
        return { { std::nullopt, std::move (error), {} } };
    }

    std::optional<std::string> checkCombination (const Options& options)
    {
        if (options.inputPaths.empty())
            return "no input file given (see --help)";
        if (std::count (options.inputPaths.begin(), options.inputPaths.end(), "-") > 1)
            return "standard input ('-') can be read only once";
        if (options.summary && options.notes)
            return "--summary and --notes cannot be used together (run the tool once for each)";
        if (options.track && (options.summary || options.notes))
            return "--track cannot be used with --summary or --notes (run the tool once for each)";
        if (options.raw && options.smoothed)
            return "--raw and --smoothed cannot be used together";
        if (! options.plotPath.empty() && ! options.plotDirectory.empty())
            return "--plot and --plot-dir cannot be used together";
        if (! options.plotPath.empty() && options.inputPaths.size() > 1)
            return "--plot takes one input file; use --plot-dir DIR for several";
        if (options.tuningFrom.has_value() && ! options.yardstick.tuning.has_value() && options.tuningFile.empty())
            return "--tuning-from needs --tuning with a temperament or a Scala file";
        if (! options.melodyPath.empty() && (options.summary || options.notes || options.track))
            return "--melody cannot be used with --summary, --notes or --track (run the tool once for each)";
        if (options.melodyPath.empty() && (options.melodyTrack || options.melodyOffsetSeconds))
            return std::string (options.melodyTrack ? "--melody-track" : "--melody-offset") + " needs --melody";
        return std::nullopt;
    }

    /** The command line read by CLI11, which matches the option names, splits --option=value
        and gathers each option's value. Each option is applied the moment CLI11 has read it
        (trigger_on_parse), so that problems are met in the order they stand in the command line.
        What CLI11 does not take as an option (inputs, unknown options, "-h") it keeps, in
        order, among its "remaining" arguments; they are looked at before every option and at
        the end.

        CLI11 reads two forms differently from this tool: "--option=" as "--option" with its
        value still to come (here: the empty value), and "--flag=value" as a value for the flag
        (here: an error). CLI11 reads the arguments off the back of the vector it is given and
        leaves the rest there, so a callback tells these forms apart by the argument it has just
        read, and hands back an argument CLI11 took that was not the option's. */
    class CommandLine final
    {
    public:
        explicit CommandLine (const std::vector<std::string>& arguments)
            : given (arguments)
            , unread (arguments.rbegin(), arguments.rend())
        {
            app.set_help_flag(); // --help and -h are read here, in their turn
            app.allow_extras();

            addFlag ("--help", [this] { finishWith (&Options::help); });
            addFlag ("--version", [this] { finishWith (&Options::version); });
            addFlag ("--raw", [this] { options.raw = true; });
            addFlag ("--smoothed", [this] { options.smoothed = true; });
            addFlag ("--summary", [this] { options.summary = true; });
            addFlag ("--notes", [this] { options.notes = true; });
            addFlag ("--track", [this] { options.track = true; });
            addFlag ("--quiet", [this] { options.quiet = true; });

            addValueOption ("--root", [this] (const std::string& value) { applyRoot (value); });
            addValueOption ("--scale",
                            [this] (const std::string& value)
                            {
                                const auto scale = parseScale (value);
                                if (! scale)
                                    throw failure ("unknown scale " + quote (value) + " (one of: " + scaleList() + ")");
                                options.scale = *scale;
                            });
            addValueOption ("--tuning", [this] (const std::string& value) { applyTuning (value); });
            addValueOption ("--tuning-from",
                            [this] (const std::string& value)
                            {
                                const auto anchor = parseAnchor (value);
                                if (! anchor)
                                    throw failure ("--tuning-from " + quote (value) +
                                                   " is not a pitch class (such as C, F# or Bb) or root");
                                options.tuningFrom = *anchor;
                                if (options.yardstick.tuning.has_value())
                                    options.yardstick.tuning->anchorPitchClass = *anchor;
                            });
            addValueOption ("--a4",
                            [this] (const std::string& value)
                            {
                                const auto hz = parseReferencePitch (value);
                                if (! hz)
                                    throw failure ("--a4 " + quote (value) + " is not a reference pitch from " +
                                                   formatReferencePitch (lowestReferencePitchHz) + " to " +
                                                   formatReferencePitch (highestReferencePitchHz) + " Hz");
                                options.yardstick.a4Hz = *hz;
                            });
            addValueOption ("--transpose",
                            [this] (const std::string& value)
                            {
                                const auto semitones = parseTransposition (value);
                                if (! semitones)
                                    throw failure ("--transpose " + quote (value) + " is not a whole number from " +
                                                   std::to_string (lowestTransposition) + " to +" +
                                                   std::to_string (highestTransposition));
                                options.transposition = *semitones;
                            });
            addFlag ("--key-spelling", [this] { options.keySpelling = true; });
            addValueOption ("--spelling",
                            [this] (const std::string& value)
                            {
                                const auto spelling = parseSpelling (value);
                                if (! spelling)
                                    throw failure ("unknown spelling " + quote (value) + " (use flats or sharps)");
                                options.spelling = *spelling;
                            });
            addValueOption ("--highest", [this] (const std::string& value) { applyHighest (value); });
            addValueOption ("--plot", [this] (const std::string& value) { options.plotPath = path ("--plot", value); });
            addValueOption ("--plot-dir",
                            [this] (const std::string& value) { options.plotDirectory = path ("--plot-dir", value); });
            addValueOption ("--melody",
                            [this] (const std::string& value) { options.melodyPath = path ("--melody", value); });
            addValueOption ("--melody-track",
                            [this] (const std::string& value)
                            {
                                constexpr int mostTracks = 65535;
                                const auto track = parseCount (value, mostTracks);
                                if (! track)
                                    throw failure ("--melody-track " + quote (value) +
                                                   " is not a track number (1 for the first)");
                                options.melodyTrack = *track;
                            });
            addValueOption ("--melody-offset",
                            [this] (const std::string& value)
                            {
                                const auto seconds = parseSeconds (value);
                                if (! seconds)
                                    throw failure ("--melody-offset " + quote (value) +
                                                   " is not a time in seconds (such as 1.5)");
                                options.melodyOffsetSeconds = *seconds;
                            });
        }

        ParseResult read()
        {
            try
            {
                try
                {
                    app.parse (unread);
                }
                catch (const CLI::ArgumentMismatch&)
                {
                    // The last argument is an option that needs a value.
                    takeRemaining();
                    const auto& option = lastRead();
                    if (option.back() != '=')
                        throw failure (option + " needs a value");
                    valueOptions.at (option.substr (0, option.size() - 1)) ("");
                }
                catch (const CLI::ParseError& error)
                {
                    takeRemaining();
                    throw failure (error.what());
                }
                takeRemaining();
                if (const auto error = checkCombination (options))
                    throw failure (*error);
                return { options, {}, warnings };
            }
            catch (const ReadingEnds& end)
            {
                return end.result;
            }
        }

    private:
        const std::vector<std::string>& given;
        std::vector<std::string> unread; // CLI11 reads from the back
        CLI::App app;
        std::map<std::string, std::function<void (const std::string&)>> valueOptions;
        std::size_t remainingTaken = 0;
        Options options;
        std::vector<std::string> warnings;

        const std::string& lastRead (std::size_t before = 0) const
        {
            return given[given.size() - unread.size() - 1 - before];
        }

        void addFlag (const std::string& name, std::function<void()> apply)
        {
            app.add_option (name,
                            [this, name, apply] (const CLI::results_t&)
                            {
                                takeRemaining();
                                if (lastRead() != name)
                                    throw failure (name + " takes no value");
                                apply();
                                options.given.insert (name);
                                return true;
                            })
                ->expected (0)
                ->trigger_on_parse();
        }

        void addValueOption (const std::string& name, std::function<void (const std::string&)> apply)
        {
            valueOptions[name] = apply;
            app.add_option (name,
                            [this, name, apply] (const CLI::results_t& values)
                            {
                                takeRemaining();
                                const auto& value = values.front();
                                if (lastRead() == name + "=" + value || lastRead (1) != name + "=")
                                {
                                    apply (value);
                                }
                                else
                                {
                                    // "--option=" and CLI11 took the next argument as its value.
                                    unread.push_back (value);
                                    apply ("");
                                }
                                options.given.insert (name);
                                return true;
                            })
                ->trigger_on_parse();
        }

        /** Takes what CLI11 has kept aside since the last look: an input, a request for help,
            or an option it does not know. */
        void takeRemaining()
        {
            const auto remaining = app.remaining();
            for (; remainingTaken < remaining.size(); ++remainingTaken)
            {
                const auto& argument = remaining[remainingTaken];
                if (argument == "-h")
                    finishWith (&Options::help);
                if (argument.size() > 1 && argument[0] == '-')
                    throw failure ("unknown option " + quote (argument));
                options.inputPaths.push_back (argument);
            }
        }

        [[noreturn]] void finishWith (bool Options::*request)
        {
            options.*request = true;
            throw ReadingEnds { { options, {}, warnings } };
        }

        void applyRoot (const std::string& value)
        {
            const auto root = parseRootNote (value);
            if (! root)
                throw failure ("root " + quote (value) +
                               " is not a note (use a MIDI number or a name such as C4 or F#3)");
            if (*root != *parseMidiNote (value))
                warnings.push_back ("root " + quote (value) + " is outside " + rootRange() +
                                    ", the plug-in's range; using " + noteName (*root));
            options.rootNote = *root;
        }

        /** Equal or just, a built-in temperament by name, or a Scala file to read later. */
        void applyTuning (const std::string& value)
        {
            options.yardstick.tuning.reset();
            options.tuningFile.clear();
            if (const auto tuning = parseTuning (value))
            {
                options.tuning = *tuning;
                return;
            }
            if (const auto temperament = temperamentNamed (value))
            {
                options.yardstick.tuning = TuningChoice::builtIn (*temperament);
                if (options.tuningFrom.has_value())
                    options.yardstick.tuning->anchorPitchClass = *options.tuningFrom;
                return;
            }
            if (isScalaFileName (value))
            {
                options.tuningFile = value;
                return;
            }
            throw failure ("unknown tuning " + quote (value) +
                           " (use equal, just, a Scala file NAME.scl or one of: " + temperamentList() + ")");
        }

        void applyHighest (const std::string& value)
        {
            const auto note = parseHighestNote (value);
            if (! note)
                throw failure ("highest note " + quote (value) +
                               " is not a note or a frequency (use a name such as C7 or Hz such as 2093)");
            if (! highestNoteChoices.contains (*note))
            {
                // A frequency is named by its nearest note, the one it stands for.
                const auto named = *note >= 0 && *note <= 127 && ! std::isalpha (static_cast<unsigned char> (value[0]))
                                       ? " (" + noteName (static_cast<int> (*note)) + ")"
                                       : std::string();
                throw failure ("highest note " + quote (value) + named + " is outside " + highestNoteRange() + ", " +
                               hzText (highestNoteChoices.first) + " to " + hzText (highestNoteChoices.last));
            }
            options.highestNote = static_cast<int> (*note);
        }

        static std::string path (const std::string& option, const std::string& value)
        {
            if (value.empty())
                throw failure (option + " needs a value");
            return value;
        }
    };
} // namespace

ParseResult parseArguments (const std::vector<std::string>& arguments)
{
    return CommandLine (arguments).read();
}

std::string usage()
{
    using review::fixedPoint;
    // The review track's sizes where they are usually met, at 48 kHz.
    const auto reviewGeometry = review::TrackGeometry::at (48000.0, defaultHighestNote);
    const auto reviewHop = reviewGeometry.hop;
    const auto reviewFrame = reviewGeometry.frameLength;
    const auto noteAt = [] (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); };
    // The notes whose pitch lies within the detector's range.
    const auto lowestHeard = static_cast<int> (std::ceil (noteAt (PitchDetector::lowestAcceptedHz)));
    const auto highestHeard = static_cast<int> (std::floor (noteAt (PitchDetector::highestAcceptedHz)));

    std::string text =
        "usage: corvane-analyze [options] FILE...\n"
        "\n"
        "Analyses the pitch of audio files the way the Corvane plug-in does and writes CSV to\n"
        "standard output: one row per " +
        std::to_string (frameLength) +
        "-sample frame, with --summary one row per note of the scale\n"
        "sung, or with --notes one row per note as played.\n"
        "Reads " +
        std::string (readableFormats) +
        "; FILE '-' reads WAV, FLAC or Ogg Vorbis data\n"
        "from standard input. Several files are analysed in parallel; with more than one, the\n"
        "frame rows start with a file column. Every option may also be written --option=value.\n"
        "\n"
        "options:\n"
        "  --root NOTE        root note: MIDI number or name such as C4 or F#3 (default " +
        std::to_string (defaultRootNote) + " = " + noteName (defaultRootNote) +
        "),\n"
        "                     kept within " +
        rootRange() +
        " as in the plug-in\n"
        "  --scale NAME       scale, any of the plug-in's scale names, case-insensitive (default Major)\n"
        "  --tuning NAME      equal or just: the tuning system (default equal); or a tuning that\n"
        "                     replaces it: a built-in temperament, tuned from C (" +
        temperamentList() +
        "),\n"
        "                     or a Scala file NAME.scl of 12 notes with the period 2/1, tuned\n"
        "                     from the root\n"
        "  --tuning-from NOTE\n"
        "                     where that tuning's first degree lies: a pitch class (C, F#, Bb), with\n"
        "                     A4 at the reference pitch, or root, with the root at its equal-tempered\n"
        "                     pitch\n"
        "  --a4 HZ            reference pitch A4, " +
        formatReferencePitch (lowestReferencePitchHz) + " to " + formatReferencePitch (highestReferencePitchHz) +
        " Hz in steps of 0.1 (default " + formatReferencePitch (defaultReferencePitchHz) +
        ")\n"
        "  --spelling flats|sharps  how note names are written (default flats)\n"
        "  --transpose N      name notes as a transposing instrument reads them: written = sounding\n"
        "                     + N, " +
        std::to_string (lowestTransposition) + " to +" + std::to_string (highestTransposition) +
        " (default 0; Bb clarinet or trumpet +2, A clarinet +3,\n"
        "                     F horn +7, Eb alto sax +9, Bb tenor sax +14); midi_note stays sounding\n"
        "  --key-spelling     spell a seven-note scale's notes with consecutive letters from the\n"
        "                     root's (D major: F#, C#; D minor: Bb); --spelling spells the root\n"
        "  --highest NOTE|HZ  the highest note heard, " +
        highestNoteRange() + " (default " + noteName (defaultHighestNote) + "), for a violin, flute,\n" +
        "                     piccolo or soprano above " + noteName (defaultHighestNote) +
        ": a name such as C7, or a frequency in Hz\n"
        "                     such as 2093 that stands for its nearest note; lowered, with a note\n"
        "                     on standard error, where the sample rate cannot carry it (" +
        noteName (highestNoteChoices.last) + " needs\n                     " +
        fixedPoint (2.0 * PitchDetector::highestSearchedHz * highestNoteFactor (highestNoteChoices.last), 0) +
        " Hz)\n"
        "  --raw              frame rows give the detector's unsmoothed frequency, which shows\n"
        "                     vibrato and note changes as they are\n"
        "  --smoothed         figures and picture from the plug-in's smoothed line instead of the\n"
        "                     review's track; it lags each note change and hides vibrato\n"
        "  --summary          per file, one row per note of the scale and an 'all' row: frames,\n"
        "                     seconds, median, mean and spread (interquartile range) of the cents,\n"
        "                     and the share of frames within the plug-in's in-tune window of +-" +
        fixedPoint (inTuneWindowCents, 0) +
        " cents\n"
        "  --notes            per file, one row per note as played, in order of time:\n"
        "                     start_s,end_s,note,midi_note,degree and the --summary's figures\n"
        "                     (not with --summary; see 'Notes as played' below)\n"
        "  --track            per file, one row per step of the review's pitch track:\n"
        "                     file,time_s,frequency_hz,confidence, time_s the centre of the step's\n"
        "                     frame, confidence 0..1 (not with --summary or --notes)\n"
        "  --melody MIDI      judge each take against the written melody of a Standard MIDI File\n"
        "                     (type 0 or 1, sounding pitches, at most 4 MB and 10000 notes): one row\n"
        "                     per written note (not with --summary, --notes or --track; see 'Singing\n"
        "                     against a melody' below)\n"
        "  --melody-track N   the file's track that holds the melody, from 1 (default the first with\n"
        "                     notes outside channel 10, the drums'); in a file of one track, a channel\n"
        "  --melody-offset S  the melody starts S seconds into the take, instead of where the take's\n"
        "                     notes say\n"
        "  --plot PNG         draw a picture of the whole take (one input file; the folder must\n"
        "                     exist and PNG must not be an input); with --melody, the written notes\n"
        "                     as boxes behind the pitch, each in the colour of its verdict\n"
        "  --plot-dir DIR     draw a picture of each input as DIR/<name>.png (DIR must exist);\n"
        "                     inputs of the same name get NAME-2.png, NAME-3.png..., each reported\n"
        "  --quiet            no progress line on a terminal\n"
        "  --version          show the version\n"
        "  --help             show this text\n"
        "\n"
        "What it hears: pitches from about " +
        fixedPoint (PitchDetector::lowestAcceptedHz, 1) + " Hz to " + fixedPoint (PitchDetector::highestAcceptedHz, 0) +
        " Hz (" + noteName (lowestHeard) + " to " + noteName (highestHeard) + "), with --highest " +
        noteName (highestNoteChoices.last) + " up to\n" +
        fixedPoint (PitchDetector::highestAcceptedHzFor (highestNoteChoices.last), 0) +
        " Hz; a tone above the range is reported an octave or more lower, or not at all\n"
        "(the seconds of loud audio without a pitch are counted in a note on standard error). A\n"
        "note outside the scale is reported as the nearest scale step with a large deviation\n"
        "(C#4 in C major reads as D4 -100). Level, peak, RMS and clipping look at each frame's\n"
        "last " +
        std::to_string (levelSpanLength) +
        " samples, as the plug-in's meter does. Samples that are not numbers (NaN,\n"
        "infinite) are read as silence and counted in a warning. A WAV or AIFF file whose size\n"
        "fields hold a placeholder (0, 0x7FFFF000, 0x7FFFFFFF, 0xFFFFFFFF, as left by streaming\n"
        "recorders), and standard input whatever its sizes say, is read to its end; a file that\n"
        "holds less than its real sizes promise is reported as truncated.\n"
        "\n"
        "Figures, notes and pictures come from the review's own pitch track: a step every " +
        std::to_string (reviewHop) +
        " samples\n"
        "(about " +
        millisecondsText (reviewHop / 48000.0) + " at 48 kHz), each over a frame of " + std::to_string (reviewFrame) +
        " samples and timed at its centre; the path\n"
        "through each step's candidate periods with the fewest unlikely jumps, so that neither a\n"
        "weak fundamental nor a lone glitch moves it an octave. --summary counts its steps as\n"
        "frames. The frame rows (default, --raw) are the plug-in's own analysis; their time_s is\n"
        "where the frame's first sample lies.\n"
        "\n"
        "Notes as played (--notes, and the labels of the picture): only steps with a pitch loud\n"
        "enough to analyse count. A pitch of " +
        millisecondsText (review::noteRules::longestGlitch) + " or less, more than " +
        fixedPoint (review::noteRules::glitchCents, 0) +
        " cents from the pitch on both\n"
        "sides, is a glitch: it neither ends, splits nor renames the note around it. A break in the\n"
        "pitch shorter than " +
        millisecondsText (review::noteRules::shortestRest) +
        " is a dropout within a note; a longer one is a rest, which ends it.\n"
        "The same pitch again is a new note where the level between dips " +
        fixedPoint (review::noteRules::repeatDipDecibels, 0) + " dB below both for\n" +
        millisecondsText (review::noteRules::repeatDipSeconds) + " or more, or where a fresh onset (a rise of " +
        fixedPoint (review::noteRules::onsetRiseDecibels, 0) + " dB within " +
        millisecondsText (review::noteRules::onsetRiseSeconds) +
        ") starts it;\n"
        "what follows a note on its pitch without such a dip (its release, a room's tail, a soft\n"
        "start that swells) stays part of it.\n"
        "Each step's pitch is the median over " +
        millisecondsText (review::noteRules::medianReach) +
        " either side and names its nearest scale step;\n"
        "stretches on two steps whose medians lie less than " +
        fixedPoint (review::noteRules::sameNoteWithinCents, 0) +
        " cents apart are one note wavering\n"
        "between them (vibrato up to +-50 cents at 4 to 8 Hz; its median is its centre). A stretch\n"
        "shorter than " +
        millisecondsText (review::noteRules::shortestNote) + " or sliding faster than " +
        fixedPoint (review::noteRules::slideCentsPerSecond, 0) +
        " cents a second is not a note (an onset, a\n"
        "glide); notes on one step with only such stretches between them are one note. So notes of\n"
        "60 ms and longer are found and a step of a semitone or more is two notes. Limits: a repeat\n"
        "with neither a dip nor an onset between is one note; shorter notes (trills, grace notes)\n"
        "may be missed; a glide slower than " +
        fixedPoint (review::noteRules::slideCentsPerSecond, 0) +
        " cents a second reads as the notes it passes; one\n"
        "pitch at a time.\n"
        "\n"
        "Singing against a melody (--melody): the take's notes as played are matched, in order, to\n"
        "the melody's: the shift of the take's start and its tempo (up to a fifth slower or faster\n"
        "than written) are found where the most notes land on written notes of their pitch, then\n"
        "each written note is matched to a note sung near its place and pitch, or to none, by\n"
        "dynamic programming, following the take's drift. A chord keeps its top note. The rows:\n"
        "file,index,written_note,midi_note,sung_note,written_start_s,sung_start_s,timing_ms,\n"
        "written_length_s,sung_length_s,median_cents,in_tune_percent,verdict. index counts the\n"
        "written notes from 0; written_note is named as written (--transpose, --spelling), midi_note\n"
        "is sounding; written_start_s and written_length_s are where the shift and tempo found put\n"
        "the note in the take; timing_ms is how late the sung onset is (early is negative);\n"
        "median_cents is from the written pitch in the yardstick given (--a4, --tuning), and\n"
        "verdict is in_tune (strictly within +-" +
        fixedPoint (inTuneWindowCents, 0) +
        " cents), sharp or flat (up to 50 cents), wrong_note\n"
        "(another note sung: sung_note and median_cents are that note's), missed (nothing sung;\n"
        "the sung fields empty) or extra (a note sung where none was written: a row with an empty\n"
        "index after the written note before it). Last comes the row 'all': the written notes\n"
        "missed and wrong in written_note and sung_note, the shift in sung_start_s, the median\n"
        "timing_ms and median_cents, and the share of written notes in tune. A take with no notes,\n"
        "or none that match the melody, is a failure (status 1).\n"
        "\n"
        "Exit status: 0 when every file was analysed, 1 when a file failed, 2 for a usage error.\n"
        "\n"
        "scales:";
    for (const auto* name : scaleNames)
        text += std::string (" \"") + name + "\"";
    return text + "\n";
}
} // namespace corvane::analyze
