#include "review/TakeSettings.h"

#include "theory/ScalaFile.h"

#include <gtest/gtest.h>

#include <variant>

using corvane::review::TakeSettings;

namespace
{
TakeSettings takeSettings (int root, corvane::Scale scale, corvane::TuningSystem tuning, corvane::NoteSpelling spelling,
                           const corvane::YardstickChoice& yardstick, int transposition, bool spellForKey,
                           int highestNote = corvane::defaultHighestNote, std::string melody = {})
{
    TakeSettings settings;
    settings.rootNote = root;
    settings.scale = scale;
    settings.tuningSystem = tuning;
    settings.naming = { spelling, transposition, spellForKey };
    settings.chooseYardstick (yardstick);
    settings.highestNote = highestNote;
    settings.melodyFile = std::move (melody);
    return settings;
}
} // namespace

TEST (TakeSettings, EveryKindOfSettingsReadsBackAsWritten)
{
    auto scala = std::get<corvane::TuningChoice> (corvane::TuningChoice::fromScalaFile (
        corvane::writeScalaFile (corvane::temperamentFromC (corvane::Temperament::vallotti), "With \\ and = in it"),
        "odd name=1.scl"));
    scala.anchorPitchClass = 3;
    auto pythagoreanFromG = corvane::TuningChoice::builtIn (corvane::Temperament::pythagorean);
    pythagoreanFromG.anchorPitchClass = 7;

    const TakeSettings cases[] = {
        {},
        takeSettings (36, corvane::Scale::bebopDominant, corvane::TuningSystem::just, corvane::NoteSpelling::sharps,
                      { 415.3f, {} }, -24, true),
        takeSettings (78, corvane::Scale::chromatic, corvane::TuningSystem::equalTemperament,
                      corvane::NoteSpelling::flats, { 442.0f, pythagoreanFromG }, 24, false),
        takeSettings (62, corvane::Scale::minor, corvane::TuningSystem::just, corvane::NoteSpelling::flats,
                      { 480.0f, scala }, 2, true, 108),
        takeSettings (67, corvane::Scale::major, corvane::TuningSystem::equalTemperament, corvane::NoteSpelling::sharps,
                      {}, 0, false, 97),
        takeSettings (60, corvane::Scale::major, corvane::TuningSystem::equalTemperament, corvane::NoteSpelling::flats,
                      {}, 0, false, 84, "../melodies/Ode = to joy\1.mid"),
    };
    for (const auto& settings : cases)
        EXPECT_EQ (corvane::review::readTakeSettings (corvane::review::writeTakeSettings (settings)), settings)
            << corvane::review::writeTakeSettings (settings);
}

TEST (TakeSettings, EachLineThatDoesNotReadFallsBackAlone)
{
    const auto settings = corvane::review::readTakeSettings ("root=35\n"       // below the root range
                                                             "scale=Klingon\n" //
                                                             "tuningSystem=Just Intonation\n"
                                                             "referencePitch=481\n"   //
                                                             "temperament=Vallotti\n" //
                                                             "tuningAnchor=H\n"       // keeps Vallotti's own C
                                                             "transposition=+3\n"
                                                             "spellForKey=yes\n"
                                                             "no equals sign\n"
                                                             "noteSpelling=Sharps");
    EXPECT_EQ (settings.rootNote, corvane::defaultRootNote);
    EXPECT_EQ (settings.scale, corvane::Scale::major);
    EXPECT_EQ (settings.tuningSystem, corvane::TuningSystem::just);
    EXPECT_EQ (settings.yardstick.a4Hz, 440.0f);
    ASSERT_TRUE (settings.chosenTuning.has_value());
    EXPECT_EQ (settings.chosenTuning->anchorPitchClass, std::optional<int> { 0 });
    EXPECT_EQ (settings.yardstick.tuning, settings.chosenTuning->anchored()) << "measured as chosen";
    EXPECT_EQ (settings.naming.transposition, 3);
    EXPECT_FALSE (settings.naming.spellForKey);
    EXPECT_EQ (settings.naming.spelling, corvane::NoteSpelling::sharps);

    EXPECT_EQ (corvane::review::readTakeSettings (""), TakeSettings {});
    EXPECT_EQ (corvane::review::readTakeSettings ("root=78\r\nscale=Minor\r\n").scale, corvane::Scale::minor)
        << "lines may end in CR LF";
    EXPECT_EQ (corvane::review::readTakeSettings ("root=78 \n").rootNote, corvane::defaultRootNote)
        << "a line that is not exactly a number is not one";
}

TEST (TakeSettings, TheHighestNoteReadsBackWithinItsChoicesAndReachesTheAnalysis)
{
    struct Case
    {
        const char* line;
        int highestNote;
    };
    // Values outside 84 to 108 return to the default and not to the nearer limit: 109 gives 84,
    // not 108. The last case leaves the line out altogether.
    const Case cases[] = {
        { "highestNote=84", 84 },   { "highestNote=96", 96 },  { "highestNote=108", 108 },
        { "highestNote=83", 84 },   { "highestNote=109", 84 }, { "highestNote=C7", 84 },
        { "highestNote=96.5", 84 }, { "highestNote=", 84 },    { "root=60", 84 },
    };
    for (const auto& c : cases)
    {
        const auto settings = corvane::review::readTakeSettings (c.line);
        EXPECT_EQ (settings.highestNote, c.highestNote) << c.line;
        EXPECT_EQ (settings.analysisSettings (corvane::review::FrequencySource::detector).highestNote, c.highestNote)
            << c.line;
    }
    TakeSettings raised;
    raised.highestNote = 100;
    // The line breaks on both sides make sure the setting has a line to itself.
    EXPECT_NE (corvane::review::writeTakeSettings (raised).find ("\nhighestNote=100\n"), std::string::npos);
}

// A take never judged against a melody keeps the file it always had: no melody line.
TEST (TakeSettings, OnlyATakeJudgedAgainstAMelodyNamesOne)
{
    TakeSettings settings;
    EXPECT_EQ (corvane::review::writeTakeSettings (settings).find ("melody"), std::string::npos);
    settings.melodyFile = "tune.mid";
    EXPECT_NE (corvane::review::writeTakeSettings (settings).find ("\nmelody=tune.mid\n"), std::string::npos);
}
