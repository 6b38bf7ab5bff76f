#include "AnalyzeOptions.h"

#include "Diagnostics.h"
#include "OptionTexts.h"

#include "analysis/HighestNote.h"
#include "theory/NoteNames.h"
#include "theory/ChoiceNames.h"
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
    // Works byte by byte on its own copy, so callers can compare option values without regard to
    // case and still quote the text as it was typed.
    std::string lowerCase (std::string text)
    {
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold for bytes above 0x7F.
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text;
    }

    // An empty result is not yet an error: applyTuning goes on to try the text as a temperament
    // and then as a Scala file name.
    std::optional<TuningSystem> parseTuning (const std::string& text)
    {
        const auto lower = lowerCase (text);
        if (lower == "equal")
            return TuningSystem::equalTemperament;
        if (lower == "just")
            return TuningSystem::just;
        return std::nullopt;
    }

    // Judges by the ending alone and does not look at the disk. "my.SCL" passes; a bare ".scl"
    // does not, because a name must stand before the ending. The length test comes first, since
    // size() - 4 would wrap round for a shorter text.
    bool isScalaFileName (const std::string& text)
    {
        return text.size() > 4 && lowerCase (text.substr (text.size() - 4)) == ".scl";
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
        return choiceNamed (allNoteSpellings, noteSpellingNames, text, LetterCase::ignored);
    }

} // namespace

review::TakeSettings Options::takeSettings (const std::optional<review::TakeSettings>& stored) const
{
    // Without stored settings every option counts, given or at its default; with them, only
    // the options given replace what was stored, each its own setting.
    const auto counts = [this, &stored] (const char* option) { return ! stored || given.count (option) > 0; };
    auto taken = stored.value_or (review::TakeSettings {});
    if (counts ("--root"))
        taken.rootNote = settings.rootNote;
    if (counts ("--scale"))
        taken.scale = settings.scale;
    auto yardstick = taken.yardstickChoice();
    if (counts ("--tuning"))
    {
        taken.tuningSystem = settings.tuningSystem;
        yardstick.tuning = settings.chosenTuning;
    }
    if (stored && given.count ("--tuning-from") > 0 && tuningFrom && yardstick.tuning)
        yardstick.tuning->anchorPitchClass = *tuningFrom;
    if (counts ("--a4"))
        yardstick.a4Hz = settings.yardstick.a4Hz;
    taken.chooseYardstick (yardstick);
    if (counts ("--spelling"))
        taken.naming.spelling = settings.naming.spelling;
    if (counts ("--transpose"))
        taken.naming.transposition = settings.naming.transposition;
    if (counts ("--key-spelling"))
        taken.naming.spellForKey = settings.naming.spellForKey;
    if (counts ("--highest"))
        taken.highestNote = settings.highestNote;
    return taken;
}

// Chooses the frequency for the frame rows: smoothed unless --raw is given. figureSource has the
// opposite default, so with neither --raw nor --smoothed the two use different sources.
review::AnalysisSettings Options::analysisSettings (const std::optional<review::TakeSettings>& stored) const
{
    return takeSettings (stored).analysisSettings (raw ? review::FrequencySource::detector
                                                       : review::FrequencySource::smoothed);
}

std::optional<std::string> Options::readTuningFile()
{
    if (tuningFile.empty())
        return std::nullopt;

    auto chosen = TuningChoice::fromScalaFileAt (tuningFile);
    if (auto* error = std::get_if<std::string> (&chosen))
        return "tuning file " + quote (tuningFile) + ": " + *error;

    auto tuning = std::get<TuningChoice> (std::move (chosen));
    if (tuningFrom.has_value())
        tuning.anchorPitchClass = *tuningFrom;
    settings.chooseYardstick ({ settings.yardstick.a4Hz, std::move (tuning) });
    return std::nullopt;
}

review::FrequencySource Options::figureSource() const noexcept
{
    return smoothed ? review::FrequencySource::smoothed : review::FrequencySource::reviewTrack;
}

// Fails only for text that is not a note. A note outside the allowed range is moved to the nearer
// end without a word, so a caller that wants to warn has to compare the result with parseMidiNote,
// as applyRoot does.
std::optional<int> parseRootNote (const std::string& text)
{
    const auto midiNote = parseMidiNote (text);
    if (! midiNote.has_value())
        return std::nullopt;
    // The clamp is done in long long, before the cast, so a huge number typed by the user ends at
    // the limit and cannot overflow an int.
    return static_cast<int> (
        std::clamp (*midiNote, static_cast<long long> (lowestRootNote), static_cast<long long> (highestRootNote)));
}

std::optional<Scale> parseScale (const std::string& text)
{
    return choiceNamed (allScales, scaleNames, text, LetterCase::ignored);
}

namespace
{
    /** Ends the reading of the arguments where it stands: an error, --help or --version. */
    struct ReadingEnds
    {
        ParseResult result;
    };

    // Builds the exception but leaves the throwing to the caller, so that "throw failure (...)"
    // shows where control ends. The result has no options, and warnings gathered earlier are
    // dropped.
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
        if (options.tuningFrom.has_value() && ! options.settings.chosenTuning.has_value() && options.tuningFile.empty())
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
                                options.settings.scale = *scale;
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
                                anchorTuning();
                            });
            addValueOption ("--a4",
                            [this] (const std::string& value)
                            {
                                const auto hz = parseReferencePitch (value);
                                if (! hz)
                                    throw failure ("--a4 " + quote (value) + " is not a reference pitch from " +
                                                   formatReferencePitch (lowestReferencePitchHz) + " to " +
                                                   formatReferencePitch (highestReferencePitchHz) + " Hz");
                                options.settings.chooseYardstick ({ *hz, options.settings.chosenTuning });
                            });
            addValueOption ("--transpose",
                            [this] (const std::string& value)
                            {
                                const auto semitones = parseTransposition (value);
                                if (! semitones)
                                    throw failure ("--transpose " + quote (value) + " is not a whole number from " +
                                                   std::to_string (lowestTransposition) + " to +" +
                                                   std::to_string (highestTransposition));
                                options.settings.naming.transposition = *semitones;
                            });
            addFlag ("--key-spelling", [this] { options.settings.naming.spellForKey = true; });
            addValueOption ("--spelling",
                            [this] (const std::string& value)
                            {
                                const auto spelling = parseSpelling (value);
                                if (! spelling)
                                    throw failure ("unknown spelling " + quote (value) + " (use flats or sharps)");
                                options.settings.naming.spelling = *spelling;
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

        // Turns each way the reading can end into a ParseResult. The two try blocks are nested
        // because the inner handlers throw ReadingEnds themselves, and handlers of the same try
        // block would not catch that. The object is meant for one call: unread is consumed and
        // options is filled in place.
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
                    // CLI11 has run out of arguments here, so the last one read is the option that
                    // lacks its value.
                    const auto& option = lastRead();
                    // "--root" at the end is an error, while "--root=" has a value, the empty one,
                    // and goes on to the line below.
                    if (option.back() != '=')
                        throw failure (option + " needs a value");
                    // The trailing "=" is cut off to get the key, "--root=" to "--root". The
                    // option's own function then receives the empty value, so an option that
                    // refuses it can do so in its own words.
                    valueOptions.at (option.substr (0, option.size() - 1)) ("");
                }
                catch (const CLI::ParseError& error)
                {
                    // Looks at the arguments kept aside first, so that an unknown option or "-h"
                    // standing earlier in the command line is answered before the problem CLI11
                    // met.
                    takeRemaining();
                    throw failure (error.what());
                }
                // Inputs that follow the last option have triggered no callback and are collected
                // only here. This has to come before checkCombination, which would otherwise
                // report that no input was given.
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
        // The arguments in their original order. They must stay unchanged during the reading,
        // because lastRead finds its place by comparing their number with that of unread.
        const std::vector<std::string>& given;
        std::vector<std::string> unread; // CLI11 reads from the back
        CLI::App app;
        // A second copy of each option's function, for the one case where read() has to apply an
        // option without CLI11: "--option=" as the last argument.
        std::map<std::string, std::function<void (const std::string&)>> valueOptions;
        // How many entries of app.remaining() have been dealt with. That list keeps its earlier
        // entries, so without this count each look would add the same inputs again.
        std::size_t remainingTaken = 0;
        Options options;
        std::vector<std::string> warnings;

        // Finds the argument read last, or one further back, from how much is still unread. With
        // three arguments and one unread, lastRead() is given[3 - 1 - 1] = given[1] and lastRead
        // (1) is given[0]. More than "before" arguments must have been read, or the unsigned index
        // wraps round.
        const std::string& lastRead (std::size_t before = 0) const
        {
            return given[given.size() - unread.size() - 1 - before];
        }

        // The callback captures name and apply by value, because it runs long after this call has
        // returned. The flag is registered as an option that expects no values, which lets it
        // share the callback form of the value options.
        void addFlag (const std::string& name, std::function<void()> apply)
        {
            app.add_option (name,
                            [this, name, apply] (const CLI::results_t&)
                            {
                                takeRemaining();
                                // For "--raw=1" the argument just read is "--raw=1" and not
                                // "--raw", which gives the value away.
                                if (lastRead() != name)
                                    throw failure (name + " takes no value");
                                apply();
                                // Entered only after apply has returned. takeSettings relies on
                                // this set to tell an option that was given from one left at its
                                // default.
                                options.given.insert (name);
                                // True tells CLI11 that the value was accepted; false would make
                                // it raise a conversion error of its own.
                                return true;
                            })
                ->expected (0)
                ->trigger_on_parse();
        }

        // Registers the function twice, with CLI11 for the normal case and in valueOptions for a
        // trailing "--option=".
        void addValueOption (const std::string& name, std::function<void (const std::string&)> apply)
        {
            valueOptions[name] = apply;
            app.add_option (name,
                            [this, name, apply] (const CLI::results_t& values)
                            {
                                takeRemaining();
                                const auto& value = values.front();
                                // Tells three forms apart. "--root=C4" matches the first test, and
                                // the second is then skipped, which matters when this is the first
                                // argument and nothing lies before it. "--root C4" has "--root"
                                // before the value and passes the second test. For "--root=
                                // take.wav" the argument before is "--root=", so take.wav was not
                                // meant as the value.
                                if (lastRead() == name + "=" + value || lastRead (1) != name + "=")
                                {
                                    apply (value);
                                }
                                else
                                {
                                    // "--option=" and CLI11 took the next argument as its value.
                                    unread.push_back (value);
                                    // Runs after the argument has been handed back, so CLI11 meets
                                    // that argument next and reads it as an input or option of its
                                    // own.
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
            // Called at the start of each option's callback, so whatever stands before that option
            // is judged first: in "--bad --root X" the unknown option is the one reported.
            const auto remaining = app.remaining();
            for (; remainingTaken < remaining.size(); ++remainingTaken)
            {
                const auto& argument = remaining[remainingTaken];
                // Has to come before the next test, which would call "-h" an unknown option.
                if (argument == "-h")
                    finishWith (&Options::help);
                // The length test lets a lone "-" through as an input, the name for standard
                // input.
                if (argument.size() > 1 && argument[0] == '-')
                    throw failure ("unknown option " + quote (argument));
                options.inputPaths.push_back (argument);
            }
        }

        // The pointer to member says which request to set, so --help and --version share this one
        // way out. The result is a copy of what has been read so far: mistakes later in the line
        // are not seen, while one that stands earlier has already ended the reading.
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
            options.settings.rootNote = *root;
        }

        /** Equal or just, a built-in temperament by name, or a Scala file to read later. */
        void applyTuning (const std::string& value)
        {
            chooseTuning (std::nullopt);
            options.tuningFile.clear();
            if (const auto tuning = parseTuning (value))
            {
                options.settings.tuningSystem = *tuning;
                return;
            }
            if (const auto temperament = temperamentNamed (value))
            {
                chooseTuning (TuningChoice::builtIn (*temperament));
                anchorTuning();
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
            options.settings.highestNote = static_cast<int> (*note);
        }

        void chooseTuning (std::optional<TuningChoice> tuning)
        {
            options.settings.chooseYardstick ({ options.settings.yardstick.a4Hz, std::move (tuning) });
        }

        /** Anchors a built-in tuning already chosen as --tuning-from says; a file's tuning is
            anchored when it is read. */
        void anchorTuning()
        {
            if (auto tuning = options.settings.chosenTuning; tuning.has_value() && options.tuningFrom.has_value())
            {
                tuning->anchorPitchClass = *options.tuningFrom;
                chooseTuning (std::move (tuning));
            }
        }

        // Shared by --plot and --plot-dir; the option's name is passed in only for the message.
        // "--plot=" arrives here as an empty value and gets the same wording as a missing one.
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
    // The temporary CommandLine lives until read() has returned, and the result holds copies, so
    // nothing refers back to the arguments afterwards.
    return CommandLine (arguments).read();
}

} // namespace corvane::analyze
