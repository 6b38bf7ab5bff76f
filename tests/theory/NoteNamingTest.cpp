#include "theory/NoteNaming.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using corvane::NoteNaming;
using corvane::NoteSpelling;
using corvane::Scale;
using corvane::writtenNoteName;

namespace
{
// The scales whose seven degrees are a letter each in every key a musician writes.
constexpr Scale heptatonicScales[] = { Scale::major,      Scale::minor,  Scale::harmonicMinor, Scale::melodicMinor,
                                       Scale::dorian,     Scale::phrygian, Scale::lydian,      Scale::mixolydian,
                                       Scale::locrian };

std::string letterOf (const std::string& name)
{
    return name.substr (0, 1);
}
} // namespace

TEST (NoteNaming, TheDefaultsNameEveryNoteAsTheSpellingChoiceAlone)
{
    for (const auto spelling : corvane::allNoteSpellings)
        for (const auto scale : corvane::allScales)
            for (int root = 36; root <= 78; root += 7)
                for (int note = 0; note <= 127; ++note)
                    ASSERT_EQ (writtenNoteName (note, NoteNaming { spelling }, root, scale),
                               corvane::midiNoteToName (note, spelling))
                        << note << " root " << root;
}

TEST (NoteNaming, ATranspositionNamesTheWrittenNoteAndNothingElse)
{
    struct Case
    {
        int sounding;
        int transposition;
        NoteSpelling spelling;
        const char* written;
    };
    const Case cases[] = {
        { 58, 2, NoteSpelling::flats, "C4" },     // B-flat clarinet: a sounding Bb3 reads C4
        { 60, 2, NoteSpelling::flats, "D4" },     //
        { 57, 3, NoteSpelling::flats, "C4" },     // A clarinet: a sounding A3 reads C4
        { 53, 7, NoteSpelling::flats, "C4" },     // F horn
        { 51, 9, NoteSpelling::flats, "C4" },     // E-flat alto sax
        { 63, -3, NoteSpelling::flats, "C4" },    // E-flat clarinet sounds above what it reads
        { 46, 14, NoteSpelling::flats, "C4" },    // B-flat tenor sax: a ninth
        { 39, 21, NoteSpelling::sharps, "C4" },   // E-flat baritone sax
        { 48, 12, NoteSpelling::flats, "C4" },    // guitar
        { 72, -12, NoteSpelling::flats, "C4" },   // piccolo
        { 61, 2, NoteSpelling::sharps, "D#4" },   //
        { 0, -24, NoteSpelling::flats, "C-3" },   // the ends of the range keep their octave
        { 127, 24, NoteSpelling::flats, "G11" },  //
    };
    for (const auto& c : cases)
        EXPECT_EQ (writtenNoteName (c.sounding, NoteNaming { c.spelling, c.transposition }, 60, Scale::chromatic),
                   c.written)
            << c.sounding << " at " << c.transposition;

    // Every preset's name is found from its transposition.
    for (const auto& preset : corvane::transpositionPresets)
    {
        ASSERT_GE (preset.semitones, corvane::lowestTransposition);
        ASSERT_LE (preset.semitones, corvane::highestTransposition);
        EXPECT_STREQ (corvane::transpositionPresetFor (preset.semitones)->name, preset.name);
    }
    EXPECT_FALSE (corvane::transpositionPresetFor (1).has_value());
}

TEST (NoteNaming, SpelledForTheKeyTheDegreesTakeConsecutiveLetters)
{
    struct Case
    {
        int root;
        Scale scale;
        NoteSpelling spelling;
        int transposition;
        int note;
        const char* expected;
    };
    const Case cases[] = {
        { 62, Scale::major, NoteSpelling::flats, 0, 66, "F#4" },         // D major, though spelled with flats
        { 62, Scale::major, NoteSpelling::flats, 0, 73, "C#5" },         //
        { 62, Scale::minor, NoteSpelling::sharps, 0, 58, "Bb3" },        // D minor, though spelled with sharps
        { 56, Scale::harmonicMinor, NoteSpelling::sharps, 0, 67, "F##4" }, // G# harmonic minor
        { 61, Scale::major, NoteSpelling::sharps, 0, 72, "B#4" },        // C# major: the octave is the letter's
        { 61, Scale::major, NoteSpelling::sharps, 0, 65, "E#4" },        //
        { 61, Scale::major, NoteSpelling::flats, 0, 66, "Gb4" },         // Db major
        { 66, Scale::major, NoteSpelling::flats, 0, 71, "Cb5" },         // Gb major
        { 66, Scale::locrian, NoteSpelling::flats, 0, 67, "Abb4" },      // Gb locrian: double flats
        { 62, Scale::major, NoteSpelling::flats, 0, 63, "Eb4" },         // outside the scale: the choice's name
        { 62, Scale::majorPentatonic, NoteSpelling::flats, 0, 66, "Gb4" }, // five notes: the choice's name
        { 60, Scale::altered, NoteSpelling::flats, 0, 64, "E4" },        // its "3" stays E, not Fb
        { 58, Scale::major, NoteSpelling::flats, 2, 62, "E4" },          // Bb major read on a Bb instrument: C major
        { 60, Scale::major, NoteSpelling::flats, 2, 64, "F#4" },         // C major read on a Bb instrument: D major
    };
    for (const auto& c : cases)
        EXPECT_EQ (writtenNoteName (c.note, NoteNaming { c.spelling, c.transposition, true }, c.root, c.scale),
                   c.expected)
            << c.note << " over " << c.root;
}

TEST (NoteNaming, EverySevenNoteScaleOnEveryRootUsesEachLetterOnceAndNamesItsOwnPitch)
{
    for (const auto scale : heptatonicScales)
        for (const auto spelling : corvane::allNoteSpellings)
            for (int root = 48; root < 60; ++root)
            {
                const NoteNaming naming { spelling, 0, true };
                std::set<std::string> letters;
                for (int step = 0; step < 12; ++step)
                {
                    if (! corvane::isInScale (scale, step))
                        continue;
                    const auto name = writtenNoteName (root + step, naming, root, scale);
                    letters.insert (letterOf (name));
                    EXPECT_EQ (corvane::parseMidiNote (name), root + step) << name;
                }
                EXPECT_EQ (letters.size(), 7u) << corvane::scaleNames[static_cast<size_t> (scale)] << " on " << root;
            }

    // Scales of other shapes name their own pitches too, whatever the rule chose.
    for (const auto scale : corvane::allScales)
        for (int root = 36; root <= 78; ++root)
            for (int step = -12; step < 24; ++step)
            {
                const auto name = writtenNoteName (root + step, NoteNaming { NoteSpelling::sharps, 0, true }, root, scale);
                ASSERT_EQ (corvane::parseMidiNote (name), root + step) << name;
            }
}
