/*
 * Pins the text form of MIDI notes in both directions and the labels of intervals. Notes are
 * written by midiNoteToName and read by parseMidiNote, first against fixed examples and then over
 * whole ranges, ending in a round trip that ties the two functions together. Two local helpers
 * split a written name into pitch and octave so that the sweeps can check the parts by arithmetic.
 * Interval names are tested strictly, where an unfit degree gives null, and then through
 * intervalLabel, which puts a chromatic name in its place.
 */
#include "theory/NoteNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

using corvane::NoteSpelling;

namespace
{
// Cuts the name before its octave number, at the first minus sign or digit after the letter:
// "C#-2" gives "C#". A name without an octave comes back whole, because find_first_of then returns
// npos.
std::string pitchPart (const std::string& name)
{
    const auto end = name.find_first_of ("-0123456789", 1);
    return name.substr (0, end);
}

// Converts what pitchPart leaves over, sign included, so "C#-2" gives -2. The name must carry an
// octave, since std::stoi throws on empty text.
int octavePart (const std::string& name)
{
    return std::stoi (name.substr (pitchPart (name).size()));
}

bool isBlackKey (int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}
} // namespace

TEST (NoteNames, NamedExamples)
{
    struct Case
    {
        int note;
        NoteSpelling spelling;
        const char* expected;
    };
    // Octaves follow floor division, floor (note / 12) - 1, also below zero: -1 lies in octave -2
    // and -13 in octave -3. Division that truncates toward zero would put -1 in octave -1 and name
    // it a whole octave too high.
    const Case cases[] = {
        { 60, NoteSpelling::flats, "C4" },    { 69, NoteSpelling::flats, "A4" },
        { 61, NoteSpelling::flats, "Db4" },   { 61, NoteSpelling::sharps, "C#4" },
        { 0, NoteSpelling::sharps, "C-1" },   { 127, NoteSpelling::flats, "G9" },
        { -1, NoteSpelling::flats, "B-2" },   { -12, NoteSpelling::flats, "C-2" },
        { -13, NoteSpelling::sharps, "B-3" }, { -11, NoteSpelling::sharps, "C#-2" },
        { 70, NoteSpelling::flats, "Bb4" },   { 70, NoteSpelling::sharps, "A#4" },
        { 11, NoteSpelling::flats, "B-1" },   { 12, NoteSpelling::flats, "C0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::midiNoteToName (c.note, c.spelling), c.expected) << "note " << c.note;
}

TEST (NoteNames, AnySpellingOtherThanSharpsUsesFlats)
{
    EXPECT_EQ (corvane::midiNoteToName (61, static_cast<NoteSpelling> (2)), "Db4");
    EXPECT_EQ (corvane::midiNoteToName (61, static_cast<NoteSpelling> (-1)), "Db4");
}

TEST (NoteNames, EveryMidiNoteInBothSpellings)
{
    for (int note = 0; note <= 127; ++note)
    {
        const auto flat = corvane::midiNoteToName (note, NoteSpelling::flats);
        const auto sharp = corvane::midiNoteToName (note, NoteSpelling::sharps);
        const auto pitchClass = note % 12;

        EXPECT_EQ (pitchPart (flat), corvane::flatNames[static_cast<size_t> (pitchClass)]) << note;
        EXPECT_EQ (pitchPart (sharp), corvane::sharpNames[static_cast<size_t> (pitchClass)]) << note;
        // The two spellings may differ on the black keys only; the white keys have one name in
        // both tables.
        EXPECT_EQ (flat != sharp, isBlackKey (pitchClass)) << note;
        EXPECT_EQ (octavePart (flat), note / 12 - 1) << note;

        // Starting at 12 keeps the note an octave lower within the MIDI range.
        if (note >= 12)
        {
            EXPECT_EQ (pitchPart (flat), pitchPart (corvane::midiNoteToName (note - 12, NoteSpelling::flats)));
        }
    }
}

TEST (NoteNames, OctaveNumberRisesExactlyAtEveryC)
{
    // The sweep runs past both ends of the MIDI range so that the step between octaves is also
    // checked across zero, for instance from "B-3" at -13 to "C-2" at -12.
    for (int note = -30; note <= 140; ++note)
    {
        const auto here = octavePart (corvane::midiNoteToName (note, NoteSpelling::flats));
        const auto before = octavePart (corvane::midiNoteToName (note - 1, NoteSpelling::flats));
        EXPECT_EQ (here - before, corvane::pitchClass (note) == 0 ? 1 : 0) << note;
    }
}

TEST (NoteNames, ParsedNamesAndNumbersAreNotClampedToAnyRange)
{
    struct Case
    {
        const char* text;
        std::optional<long long> expected;
    };
    // The octave belongs to the letter and the accidentals are added afterwards: B3 is 59, so
    // "B#3" is 60, and D4 is 62, so "Dbb4" is 60. The octave limits follow from 12 * (octave + 1):
    // "C-10" gives -108 and "G20" gives 252 + 7 = 259. Oversized plain numbers saturate
    // symmetrically, so the low end is -2147483647 and not the smallest int.
    const Case cases[] = {
        { "60", 60 },
        { "+50", 50 },
        { "-5", -5 },
        { "0", 0 },
        { "C4", 60 },
        { "c4", 60 },
        { "a4", 69 },
        { "F#3", 54 },
        { "Gb3", 54 },
        { "B#3", 60 }, // accidentals count across the octave's C
        { "Cb4", 59 },
        { "C##4", 62 }, // and may repeat
        { "Dbb4", 60 },
        { "C-1", 0 },
        { "B-2", -1 },
        { "C-10", -108 }, // the lowest octave read
        { "G20", 259 },   // and the highest
        { "C-11", std::nullopt },
        { "C21", std::nullopt },
        { "99999999999999999999", 2147483647 }, // saturates
        { "-99999999999999999999", -2147483647 },
        { "", std::nullopt },
        { "-", std::nullopt },
        { "+", std::nullopt },
        { "H4", std::nullopt },
        { "C", std::nullopt },
        { "C#", std::nullopt },
        { "4C", std::nullopt },
        { "60.5", std::nullopt },
        { "C4x", std::nullopt },
        { "Cx4", std::nullopt },
        { "CB4", std::nullopt }, // a flat is a lower-case b
        { "C+4", std::nullopt },
        { " C4", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::parseMidiNote (c.text), c.expected) << "'" << c.text << "'";
}

TEST (NoteNames, EveryNameWrittenReadsBackAsItsNote)
{
    for (int note = -30; note <= 140; ++note)
        for (const auto spelling : corvane::allNoteSpellings)
        {
            const auto name = corvane::midiNoteToName (note, spelling);
            // Names of negative notes are covered too, where the minus sign belongs to the octave:
            // "B-2" must read as -1, just as the plain number "-1" does on the next line.
            EXPECT_EQ (corvane::parseMidiNote (name), note) << name;
            EXPECT_EQ (corvane::parseMidiNote (std::to_string (note)), note);
        }
}

TEST (IntervalNames, DegreeWithAccidental)
{
    struct Case
    {
        int degree;
        int semitone;
        const char* expected; // nullptr: no name
    };
    // A degree is named when the semitone lies at most one away from that degree's place in the
    // major scale. The sixth sits at 9, so 10 is "#6" while 11 is too far and has no name. The
    // distance does not wrap around the octave: degree 1 with semitone 11 gives null, not a flat.
    // Degrees outside 1 to 7 have no name either.
    const Case cases[] = {
        { 1, 0, "1" },     { 1, 1, "#1" },    { 2, 1, "b2" },    { 2, 3, "#2" },     { 3, 3, "b3" },
        { 3, 4, "3" },     { 4, 6, "#4" },    { 5, 6, "b5" },    { 5, 7, "5" },      { 5, 8, "#5" },
        { 6, 10, "#6" },   { 7, 10, "b7" },   { 7, 11, "7" },    { 1, 11, nullptr }, { 6, 11, nullptr },
        { 3, 6, nullptr }, { 0, 0, nullptr }, { 8, 0, nullptr }, { -1, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto* name = corvane::intervalNameAsDegree (c.degree, c.semitone);
        // Null and text need different checks: EXPECT_EQ on two character pointers would compare
        // addresses, so present names go through EXPECT_STREQ.
        if (c.expected == nullptr)
            EXPECT_EQ (name, nullptr) << c.degree << "/" << c.semitone;
        else
            EXPECT_STREQ (name, c.expected) << c.degree << "/" << c.semitone;
    }
}

TEST (IntervalNames, LabelFallsBackToChromaticName)
{
    const char* chromatic[] = { "1", "b2", "2", "b3", "3", "4", "#4", "5", "b6", "6", "b7", "7" };
    for (int semitone = 0; semitone < 12; ++semitone)
    {
        // None of these degrees lies in 1 to 7, so the label must come from the semitone alone.
        for (int degree : { 0, 8, -3, 100 })
            EXPECT_STREQ (corvane::intervalLabel (degree, semitone), chromatic[semitone]);
    }

    EXPECT_STREQ (corvane::intervalLabel (6, 11), "7"); // two semitones from the sixth
    EXPECT_STREQ (corvane::intervalLabel (3, 3), "b3");
    EXPECT_STREQ (corvane::intervalLabel (3, 4), "3");
}
