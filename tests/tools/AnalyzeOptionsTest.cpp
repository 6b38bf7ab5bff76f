#include "AnalyzeOptions.h"
#include "Usage.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::analyze;

TEST (AnalyzeOptions, RootNotesByNumberOrName)
{
    struct Case
    {
        const char* text;
        std::optional<int> expected;
    };
    // A name counts as 12 * (octave + 1) plus its pitch class: F#3 is 48 + 6 = 54. The octave
    // belongs to the letter, so B#3 is 59 + 1 = 60 and Cb4 is 60 - 1 = 59. Notes outside 36 to 78
    // are clamped, not refused. A plain number too long for an int still clamps to 78, but a name
    // with such an octave is refused.
    const Case cases[] = {
        { "60", 60 },
        { "C4", 60 },
        { "c4", 60 },
        { "F#3", 54 },
        { "Gb3", 54 },
        { "Bb2", 46 },
        { "A4", 69 },
        { "B#3", 60 },
        { "Cb4", 59 },
        { "30", 36 },
        { "100", 78 },
        { "C-1", 36 },
        { "G9", 78 },
        { "+50", 50 },
        { "-5", 36 },
        { "99999999999999999999", 78 },
        { "", std::nullopt },
        { "H4", std::nullopt },
        { "C", std::nullopt },
        { "abc", std::nullopt },
        { "C#", std::nullopt },
        { "4C", std::nullopt },
        { "60.5", std::nullopt },
        { "C4x", std::nullopt },
        { "Cx4", std::nullopt },
        { "-", std::nullopt },
        { "C99999999999", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseRootNote (c.text), c.expected) << "'" << c.text << "'";
}

TEST (AnalyzeOptions, ScalesByLabelIgnoringCase)
{
    EXPECT_EQ (parseScale ("Major"), Scale::major);
    EXPECT_EQ (parseScale ("harmonic minor"), Scale::harmonicMinor);
    EXPECT_EQ (parseScale ("DIMINISHED (HALF-WHOLE)"), Scale::diminishedHalfWhole);
    EXPECT_EQ (parseScale ("bebop dominant"), Scale::bebopDominant);
    EXPECT_EQ (parseScale ("Chromatic"), Scale::chromatic);
    // The whole label has to match: neither the start of a label nor a trailing space is accepted,
    // though case is ignored.
    EXPECT_FALSE (parseScale ("harmonic").has_value());
    EXPECT_FALSE (parseScale ("").has_value());
    EXPECT_FALSE (parseScale ("Major ").has_value());
}

TEST (AnalyzeOptions, FullCommandLines)
{
    const auto parsed = parseArguments (
        { "--root", "F#3", "--scale", "dorian", "--tuning", "just", "--spelling", "sharps", "--raw", "take.wav" });
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    EXPECT_EQ (parsed.options->inputPaths, std::vector<std::string> { "take.wav" });
    EXPECT_EQ (parsed.options->settings.rootNote, 54);
    EXPECT_EQ (parsed.options->settings.scale, Scale::dorian);
    EXPECT_EQ (parsed.options->settings.tuningSystem, TuningSystem::just);
    EXPECT_EQ (parsed.options->settings.naming.spelling, NoteSpelling::sharps);
    EXPECT_TRUE (parsed.options->raw);

    const auto defaults = parseArguments ({ "a.flac" });
    ASSERT_TRUE (defaults.options.has_value());
    EXPECT_EQ (defaults.options->settings.rootNote, 60);
    EXPECT_EQ (defaults.options->settings.scale, Scale::major);
    EXPECT_EQ (defaults.options->settings.tuningSystem, TuningSystem::equalTemperament);
    EXPECT_EQ (defaults.options->settings.naming.spelling, NoteSpelling::flats);
    EXPECT_FALSE (defaults.options->raw);

    const auto help = parseArguments ({ "--bogus-but-after", "--help" });
    EXPECT_FALSE (help.options.has_value()) << "an unknown option before --help is still an error";
    EXPECT_TRUE (parseArguments ({ "--help", "--bogus" }).options->help);
}

TEST (AnalyzeOptions, FiguresComeFromTheReviewTrackUnlessSmoothedIsAsked)
{
    using review::FrequencySource;
    struct Case
    {
        std::vector<std::string> arguments;
        FrequencySource frameRows;
        FrequencySource figures;
    };
    const Case cases[] = {
        { { "a.wav" }, FrequencySource::smoothed, FrequencySource::reviewTrack },
        { { "--summary", "a.wav" }, FrequencySource::smoothed, FrequencySource::reviewTrack },
        { { "--notes", "a.wav" }, FrequencySource::smoothed, FrequencySource::reviewTrack },
        { { "--summary", "--raw", "a.wav" }, FrequencySource::detector, FrequencySource::reviewTrack },
        { { "--notes", "--smoothed", "a.wav" }, FrequencySource::smoothed, FrequencySource::smoothed },
        { { "--smoothed", "--summary", "a.wav" }, FrequencySource::smoothed, FrequencySource::smoothed },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (c.arguments);
        ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
        EXPECT_EQ (parsed.options->analysisSettings().frequency, c.frameRows) << ::testing::PrintToString (c.arguments);
        EXPECT_EQ (parsed.options->figureSource(), c.figures) << ::testing::PrintToString (c.arguments);
    }
    EXPECT_TRUE (parseArguments ({ "--notes", "a.wav" }).options->notes);

    struct Refused
    {
        std::vector<std::string> arguments;
        const char* expectedInError;
    };
    const Refused refused[] = {
        { { "--notes", "--summary", "a.wav" }, "--summary and --notes cannot be used together" },
        { { "--summary", "a.wav", "--notes" }, "--summary and --notes cannot be used together" },
        { { "--raw", "--smoothed", "a.wav" }, "--raw and --smoothed cannot be used together" },
        { { "--notes=yes", "a.wav" }, "--notes takes no value" },
    };
    for (const auto& r : refused)
    {
        const auto parsed = parseArguments (r.arguments);
        EXPECT_FALSE (parsed.options.has_value());
        EXPECT_NE (parsed.error.find (r.expectedInError), std::string::npos) << parsed.error;
    }
}

TEST (AnalyzeOptions, SeveralFilesAndTheNewOptionsInEitherSpelling)
{
    const auto parsed =
        parseArguments ({ "--root=A3", "--scale=harmonic minor", "a.wav", "--summary", "-", "--plot-dir", "pictures",
                          "--tuning=just", "b.flac", "--quiet", "--spelling=sharps" });
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    EXPECT_EQ (parsed.options->inputPaths, (std::vector<std::string> { "a.wav", "-", "b.flac" }));
    EXPECT_EQ (parsed.options->settings.rootNote, 57);
    EXPECT_EQ (parsed.options->settings.scale, Scale::harmonicMinor);
    EXPECT_EQ (parsed.options->settings.tuningSystem, TuningSystem::just);
    EXPECT_EQ (parsed.options->settings.naming.spelling, NoteSpelling::sharps);
    EXPECT_TRUE (parsed.options->summary);
    EXPECT_TRUE (parsed.options->quiet);
    EXPECT_EQ (parsed.options->plotDirectory, "pictures");
    EXPECT_TRUE (parsed.options->plotPath.empty());
    EXPECT_TRUE (parsed.warnings.empty());

    const auto plot = parseArguments ({ "--plot=take.png", "take.wav" });
    ASSERT_TRUE (plot.options.has_value()) << plot.error;
    EXPECT_EQ (plot.options->plotPath, "take.png");
    EXPECT_FALSE (plot.options->summary);

    EXPECT_TRUE (parseArguments ({ "--version", "--bogus" }).options->version);
}

TEST (AnalyzeOptions, ARootOutsideThePluginsRangeIsClampedWithOneWarning)
{
    struct Case
    {
        const char* root;
        int expected;
        bool warned;
    };
    const Case cases[] = {
        { "C1", 36, true },  { "200", 78, true }, { "35", 36, true }, { "36", 36, false },
        { "78", 78, false }, { "79", 78, true },  { "G5", 78, true }, { "F#5", 78, false },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments ({ "--root", c.root, "a.wav" });
        ASSERT_TRUE (parsed.options.has_value()) << c.root;
        EXPECT_EQ (parsed.options->settings.rootNote, c.expected) << c.root;
        ASSERT_EQ (parsed.warnings.size(), c.warned ? 1u : 0u) << c.root;
        if (c.warned)
        {
            EXPECT_NE (parsed.warnings[0].find ("outside C2..F#5"), std::string::npos) << parsed.warnings[0];
            EXPECT_EQ (parsed.warnings[0].find ('\n'), std::string::npos);
        }
    }
}

TEST (AnalyzeOptions, ErrorsNameTheProblem)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* expectedInError;
    };
    // The first rows need the whole command line: a missing input, a second "-", or one --plot
    // picture for two inputs shows only once all arguments are known. The later rows fail at a
    // single argument. An option's empty value is refused with its own message and does not count
    // as the option being absent.
    const Case cases[] = {
        { {}, "no input file" },
        { { "--raw" }, "no input file" },
        { { "a.wav", "-", "-" }, "standard input ('-') can be read only once" },
        { { "--plot", "a.png", "a.wav", "b.wav" }, "--plot takes one input file" },
        { { "--plot", "a.png", "--plot-dir", "d", "a.wav" }, "cannot be used together" },
        { { "--plot-dir=", "a.wav" }, "--plot-dir needs a value" },
        { { "--raw=yes", "a.wav" }, "--raw takes no value" },
        { { "--summary=1", "a.wav" }, "--summary takes no value" },
        { { "--root=", "a.wav" }, "root '' is not a note" },
        { { "--loud", "a.wav" }, "unknown option '--loud'" },
        { { "a.wav", "--root" }, "--root needs a value" },
        { { "--root", "H2", "a.wav" }, "root 'H2' is not a note" },
        { { "--scale", "Klingon", "a.wav" }, "unknown scale 'Klingon' (one of: Chromatic, Major, " },
        { { "--tuning", "bohlen-pierce", "a.wav" }, "unknown tuning 'bohlen-pierce'" },
        { { "--spelling", "both", "a.wav" }, "unknown spelling 'both'" },
        // Control characters in a quoted argument are escaped, so the error stays on one line.
        { { "-h\n" }, "unknown option '-h\\n'" },
        { { "--scale", "Major\r\x01\x7f", "a.wav" }, "unknown scale 'Major\\r\\x01\\x7f'" },
        { { "a.wav", "--root", "C\t4" }, "root 'C\\t4' is not a note" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (c.arguments);
        EXPECT_FALSE (parsed.options.has_value());
        EXPECT_NE (parsed.error.find (c.expectedInError), std::string::npos) << parsed.error;
        // An argument may itself hold a line break, so this fails if one is copied into the
        // message without being escaped.
        EXPECT_EQ (parsed.error.find ('\n'), std::string::npos) << "one line";
    }
}

TEST (AnalyzeOptions, UsageListsEveryScale)
{
    const auto text = usage();
    // The names come from the same table as the scales, so a scale added there without appearing
    // in the usage text fails here.
    for (const auto* name : scaleNames)
        EXPECT_NE (text.find (name), std::string::npos) << name;
}

// The forms where an option parser could read the command line another way than this tool
// does: an option's value is always the next argument, whatever it looks like; "--option="
// gives the empty value; a flag takes no value in any form; only "-h" is a short option, and
// nothing is abbreviated. The first problem from the left is the one reported.
TEST (AnalyzeOptions, EdgeFormsAreErrorsInTheirTurn)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* expectedError;
    };
    // In the first row "--root=" already has its value, the empty one, so C4 is not taken for it.
    // The value is all that follows the first "=", which makes "--root=C4=" the note "C4=". In
    // "--plot --root=" the second argument is the picture's path, so what is missing is the input.
    // Option names are compared with their case, unlike scale names.
    const Case cases[] = {
        { { "--root=", "C4", "a.wav" }, "root '' is not a note" },
        { { "a.wav", "--root=" }, "root '' is not a note" },
        { { "--plot=", "a.png", "a.wav" }, "--plot needs a value" },
        { { "a.wav", "--plot-dir=" }, "--plot-dir needs a value" },
        { { "--root", "--root=C4", "a.wav" }, "root '--root=C4' is not a note" },
        { { "--root=C4=", "a.wav" }, "root 'C4=' is not a note" },
        { { "--root=--5", "a.wav" }, "root '--5' is not a note" },
        { { "--plot", "--root=" }, "no input file given" },
        { { "--raw=", "a.wav" }, "--raw takes no value" },
        { { "--quiet=true", "a.wav" }, "--quiet takes no value" },
        { { "--help=" }, "--help takes no value" },
        { { "--version={}" }, "--version takes no value" },
        { { "-hx", "a.wav" }, "unknown option '-hx'" },
        { { "-h=x" }, "unknown option '-h=x'" },
        { { "--", "a.wav" }, "unknown option '--'" },
        { { "a.wav", "-5" }, "unknown option '-5'" },
        { { "--1", "a.wav" }, "unknown option '--1'" },
        { { "--ROOT", "C4", "a.wav" }, "unknown option '--ROOT'" },
        { { "--plot_dir", "d", "a.wav" }, "unknown option '--plot_dir'" },
        { { "--pl", "a.png", "a.wav" }, "unknown option '--pl'" },
        { { "--loud", "--scale", "Klingon", "a.wav" }, "unknown option '--loud'" },
        { { "--scale", "Klingon", "--loud", "a.wav" }, "unknown scale 'Klingon'" },
        { { "--loud", "--root" }, "unknown option '--loud'" },
        { { "--raw=1", "--loud" }, "--raw takes no value" },
        { { "--bogus", "-h" }, "unknown option '--bogus'" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (c.arguments);
        EXPECT_FALSE (parsed.options.has_value()) << ::testing::PrintToString (c.arguments);
        // The arguments are printed with the error because several rows expect the same message,
        // which alone would not show the row that failed.
        EXPECT_NE (parsed.error.find (c.expectedError), std::string::npos)
            << ::testing::PrintToString (c.arguments) << ": " << parsed.error;
    }
}

TEST (AnalyzeOptions, EdgeFormsThatAreAccepted)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::vector<std::string> inputs;
        std::string plotPath, plotDirectory;
        int rootNote = 60;
        bool help = false;
    };
    const Case cases[] = {
        { { "--plot", "--root=", "a.wav" }, { "a.wav" }, "--root=", "" },
        { { "--plot", "--help", "a.wav" }, { "a.wav" }, "--help", "" },
        { { "--plot", "-", "a.wav" }, { "a.wav" }, "-", "" },
        { { "--plot-dir", "[pictures]", "a.wav", "b.wav" }, { "a.wav", "b.wav" }, "", "[pictures]" },
        { { "--plot-dir={}", "a.wav" }, { "a.wav" }, "", "{}" },
        { { "--root", "-5", "a.wav" }, { "a.wav" }, "", "", 36 },
        { { "-", "", "a.wav" }, { "-", "", "a.wav" }, "", "" },
        { { "a.wav", "-h", "--bogus" }, { "a.wav" }, "", "", 60, true },
        { { "--help", "--root" }, {}, "", "", 60, true },
        { { "--root", "A3", "b.wav", "-h" }, { "b.wav" }, "", "", 57, true },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (c.arguments);
        ASSERT_TRUE (parsed.options.has_value()) << ::testing::PrintToString (c.arguments) << ": " << parsed.error;
        EXPECT_EQ (parsed.options->inputPaths, c.inputs) << ::testing::PrintToString (c.arguments);
        EXPECT_EQ (parsed.options->plotPath, c.plotPath) << ::testing::PrintToString (c.arguments);
        EXPECT_EQ (parsed.options->plotDirectory, c.plotDirectory) << ::testing::PrintToString (c.arguments);
        EXPECT_EQ (parsed.options->settings.rootNote, c.rootNote) << ::testing::PrintToString (c.arguments);
        EXPECT_EQ (parsed.options->help, c.help) << ::testing::PrintToString (c.arguments);
    }

    EXPECT_EQ (parseArguments ({ "--root", "C1", "--root=200", "a.wav" }).warnings.size(), 2u) << "one per root given";
}

TEST (AnalyzeOptions, TheYardsticksOptionsWithTheirRangesAndMessages)
{
    using corvane::analyze::parseArguments;
    const auto parsed = parseArguments ({ "--a4", "442", "--tuning", "werckmeister iii", "--tuning-from", "G",
                                          "--transpose", "+2", "--key-spelling", "take.wav" });
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    const auto settings = parsed.options->analysisSettings();
    EXPECT_EQ (settings.yardstick.a4Hz, 442.0f);
    ASSERT_TRUE (settings.yardstick.tuning.has_value());
    EXPECT_EQ (settings.yardstick.tuning->anchorPitchClass, std::optional<int> { 7 });
    EXPECT_EQ (settings.yardstick.tuning->tuning, corvane::temperamentFromC (corvane::Temperament::werckmeisterIII));
    EXPECT_EQ (settings.tuningName, "Werckmeister III from G");
    EXPECT_EQ (settings.naming, (corvane::NoteNaming { corvane::NoteSpelling::flats, 2, true }));

    // The anchor may come first; a later tuning system clears an earlier tuning.
    const auto anchoredFirst = parseArguments ({ "--tuning-from=root", "--tuning=Vallotti", "a.wav" });
    ASSERT_TRUE (anchoredFirst.options.has_value()) << anchoredFirst.error;
    EXPECT_EQ (anchoredFirst.options->analysisSettings().yardstick.tuning->anchorPitchClass, std::nullopt);
    const auto cleared = parseArguments ({ "--tuning", "Vallotti", "--tuning", "just", "a.wav" });
    ASSERT_TRUE (cleared.options.has_value());
    EXPECT_FALSE (cleared.options->analysisSettings().yardstick.tuning.has_value());
    EXPECT_EQ (cleared.options->settings.tuningSystem, corvane::TuningSystem::just);

    // A file's tuning is read later, not while the options are read.
    const auto file = parseArguments ({ "--tuning", "my.SCL", "a.wav" });
    ASSERT_TRUE (file.options.has_value());
    EXPECT_EQ (file.options->tuningFile, "my.SCL");

    struct Case
    {
        std::vector<std::string> arguments;
        const char* expectedInError;
    };
    const Case cases[] = {
        { { "--a4", "379.9", "a.wav" }, "--a4 '379.9' is not a reference pitch from 380.0 to 480.0 Hz" },
        { { "--a4", "480.1", "a.wav" }, "--a4 '480.1'" },
        { { "--a4=", "a.wav" }, "--a4 ''" },
        { { "--transpose", "25", "a.wav" }, "--transpose '25' is not a whole number from -24 to +24" },
        { { "--transpose", "-25", "a.wav" }, "--transpose '-25'" },
        { { "--transpose", "1.5", "a.wav" }, "--transpose '1.5'" },
        { { "--tuning-from", "H", "a.wav" }, "--tuning-from 'H' is not a pitch class" },
        { { "--tuning-from", "C", "a.wav" }, "--tuning-from needs --tuning with a temperament or a Scala file" },
        { { "--tuning", "meantone", "a.wav" }, "unknown tuning 'meantone' (use equal, just, a Scala file" },
        { { "--key-spelling=1", "a.wav" }, "--key-spelling takes no value" },
    };
    for (const auto& c : cases)
    {
        const auto result = parseArguments (c.arguments);
        EXPECT_FALSE (result.options.has_value()) << c.expectedInError;
        EXPECT_NE (result.error.find (c.expectedInError), std::string::npos) << result.error;
    }

    // Both ends of each range are accepted.
    for (const auto& arguments : std::vector<std::vector<std::string>> { { "--a4", "380.0", "a.wav" },
                                                                         { "--a4", "480", "a.wav" },
                                                                         { "--transpose", "-24", "a.wav" },
                                                                         { "--transpose", "24", "a.wav" } })
        EXPECT_TRUE (parseArguments (arguments).options.has_value()) << arguments[1];
}

TEST (AnalyzeOptions, HighestNoteByNameOrFrequencyFromC6ToC8)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int highestNote;
    };
    const Case cases[] = {
        { { "a.wav" }, 84 },
        { { "--highest", "C7", "a.wav" }, 96 },
        { { "--highest=C8", "a.wav" }, 108 },
        { { "--highest", "c6", "a.wav" }, 84 },
        { { "--highest", "F#7", "a.wav" }, 102 },
        { { "--highest", "2093", "a.wav" }, 96 },
        { { "--highest=4186 Hz", "a.wav" }, 108 },
        { { "--highest", "1016.8", "a.wav" }, 84 }, // C6 - 49.7 cents
        { { "--highest", "4308", "a.wav" }, 108 },  // C8 + 49.7 cents
        { { "--highest", "C8", "--highest", "D7", "a.wav" }, 98 },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseArguments (c.arguments);
        ASSERT_TRUE (parsed.options.has_value()) << ::testing::PrintToString (c.arguments) << ": " << parsed.error;
        EXPECT_EQ (parsed.options->settings.highestNote, c.highestNote) << ::testing::PrintToString (c.arguments);
        EXPECT_EQ (parsed.options->analysisSettings().highestNote, c.highestNote);
        EXPECT_TRUE (parsed.warnings.empty());
    }

    struct Refused
    {
        std::vector<std::string> arguments;
        const char* expectedError;
    };
    const Refused refused[] = {
        { { "--highest", "B5", "a.wav" }, "highest note 'B5' is outside C6..C8, 1046.5 Hz to 4186.0 Hz" },
        { { "--highest", "C#8", "a.wav" }, "highest note 'C#8' is outside C6..C8" },
        { { "--highest", "1000", "a.wav" }, "highest note '1000' (B5) is outside C6..C8" },
        { { "--highest", "4310", "a.wav" }, "highest note '4310' (C#8) is outside C6..C8" },
        { { "--highest", "96", "a.wav" }, "highest note '96' (G2) is outside C6..C8" },
        { { "--highest", "1e9", "a.wav" }, "highest note '1e9' is not a note or a frequency" },
        { { "--highest", "high", "a.wav" }, "highest note 'high' is not a note or a frequency" },
        { { "--highest", "-2093", "a.wav" }, "highest note '-2093' is not a note or a frequency" },
        { { "--highest=", "a.wav" }, "highest note '' is not a note or a frequency" },
        { { "a.wav", "--highest" }, "--highest needs a value" },
        { { "--highest", "C5", "--scale", "Klingon", "a.wav" }, "highest note 'C5'" },
    };
    for (const auto& c : refused)
    {
        const auto parsed = parseArguments (c.arguments);
        EXPECT_FALSE (parsed.options.has_value()) << ::testing::PrintToString (c.arguments);
        EXPECT_NE (parsed.error.find (c.expectedError), std::string::npos)
            << ::testing::PrintToString (c.arguments) << ": " << parsed.error;
        EXPECT_EQ (parsed.error.find ('\n'), std::string::npos) << "one line";
    }

    const auto text = usage();
    EXPECT_NE (text.find ("--highest NOTE|HZ"), std::string::npos) << text;
    EXPECT_NE (text.find ("C6..C8 (default C6)"), std::string::npos) << text;
    EXPECT_NE (text.find ("with --highest C8 up to\n4309 Hz"), std::string::npos) << text;
}

TEST (AnalyzeOptions, ATakesStoredSettingsHoldUnlessAnOptionReplacesThatOneSetting)
{
    corvane::review::TakeSettings stored;
    stored.rootNote = 62;
    stored.scale = corvane::Scale::dorian;
    stored.tuningSystem = corvane::TuningSystem::just;
    stored.chooseYardstick ({ 415.0f, corvane::TuningChoice::builtIn (corvane::Temperament::vallotti) });
    stored.naming.transposition = 2;
    stored.naming.spellForKey = true;
    stored.highestNote = 96;

    const auto without = corvane::analyze::parseArguments ({ "take.wav" });
    ASSERT_TRUE (without.options.has_value());
    EXPECT_EQ (without.options->takeSettings (stored), stored) << "nothing given: all as stored";
    EXPECT_EQ (without.options->takeSettings(), corvane::review::TakeSettings {}) << "nothing stored: the defaults";

    struct Case
    {
        std::vector<std::string> arguments;
        void (*expect) (corvane::review::TakeSettings&);
    };
    const Case cases[] = {
        { { "--root", "C4" }, [] (corvane::review::TakeSettings& s) { s.rootNote = 60; } },
        { { "--scale", "major" }, [] (corvane::review::TakeSettings& s) { s.scale = corvane::Scale::major; } },
        { { "--a4", "440" },
          [] (corvane::review::TakeSettings& s) {
              s.chooseYardstick ({ 440.0f, s.chosenTuning });
          } },
        { { "--tuning", "equal" },
          [] (corvane::review::TakeSettings& s)
          {
              s.tuningSystem = corvane::TuningSystem::equalTemperament;
              s.chooseYardstick ({ s.yardstick.a4Hz, std::nullopt });
          } },
        { { "--tuning-from", "root", "--tuning", "Pythagorean" },
          [] (corvane::review::TakeSettings& s)
          {
              s.tuningSystem = corvane::TuningSystem::equalTemperament;
              auto pythagorean = corvane::TuningChoice::builtIn (corvane::Temperament::pythagorean);
              pythagorean.anchorPitchClass.reset();
              s.chooseYardstick ({ s.yardstick.a4Hz, pythagorean });
          } },
        { { "--transpose", "0" }, [] (corvane::review::TakeSettings& s) { s.naming.transposition = 0; } },
        { { "--spelling", "sharps" },
          [] (corvane::review::TakeSettings& s) { s.naming.spelling = corvane::NoteSpelling::sharps; } },
        { { "--highest", "C8" }, [] (corvane::review::TakeSettings& s) { s.highestNote = 108; } },
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.push_back ("take.wav");
        const auto parsed = corvane::analyze::parseArguments (arguments);
        ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
        auto expected = stored;
        c.expect (expected);
        EXPECT_EQ (parsed.options->takeSettings (stored), expected) << c.arguments[0];
    }
}
