/*
 * Compares the scale tables with an independent copy written out by hand. The copy lists name,
 * member semitones and degree labels for each scale, and most tests walk it row by row, asking the
 * library for the same facts through semitonesInScale, degreeNumbers, isInScale and
 * scaleDegreeLabel. Its row order counts, because a scale's enum value doubles as its index. The
 * remaining tests cover octave wrapping and enum values that name no scale.
 */
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using corvane::Scale;

namespace
{
struct ScaleRow
{
    Scale scale;
    const char* name;
    std::vector<int> members;
    const char* labels; // labels of the members in ascending order of semitone
};

// Built once on the first call and then shared by reference. A new scale needs its row at the
// position of its enum value.
const std::vector<ScaleRow>& scaleTable()
{
    // Labels depend on the scale and not on the semitone alone: semitone 6 is "#4" in Lydian but
    // "b5" in Locrian, and semitone 3 is "b3" in Minor but "#2" in Altered.
    static const std::vector<ScaleRow> rows {
        { Scale::chromatic, "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, "1 b2 2 b3 3 4 #4 5 b6 6 b7 7" },
        { Scale::major, "Major", { 0, 2, 4, 5, 7, 9, 11 }, "1 2 3 4 5 6 7" },
        { Scale::minor, "Minor", { 0, 2, 3, 5, 7, 8, 10 }, "1 2 b3 4 5 b6 b7" },
        { Scale::harmonicMinor, "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 }, "1 2 b3 4 5 b6 7" },
        { Scale::melodicMinor, "Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 }, "1 2 b3 4 5 6 7" },
        { Scale::majorPentatonic, "Major Pentatonic", { 0, 2, 4, 7, 9 }, "1 2 3 5 6" },
        { Scale::minorPentatonic, "Minor Pentatonic", { 0, 3, 5, 7, 10 }, "1 b3 4 5 b7" },
        { Scale::blues, "Blues", { 0, 3, 5, 6, 7, 10 }, "1 b3 4 b5 5 b7" },
        { Scale::dorian, "Dorian", { 0, 2, 3, 5, 7, 9, 10 }, "1 2 b3 4 5 6 b7" },
        { Scale::phrygian, "Phrygian", { 0, 1, 3, 5, 7, 8, 10 }, "1 b2 b3 4 5 b6 b7" },
        { Scale::lydian, "Lydian", { 0, 2, 4, 6, 7, 9, 11 }, "1 2 3 #4 5 6 7" },
        { Scale::mixolydian, "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 }, "1 2 3 4 5 6 b7" },
        { Scale::locrian, "Locrian", { 0, 1, 3, 5, 6, 8, 10 }, "1 b2 b3 4 b5 b6 b7" },
        { Scale::wholeTone, "Whole Tone", { 0, 2, 4, 6, 8, 10 }, "1 2 3 #4 #5 b7" },
        { Scale::augmented, "Augmented", { 0, 3, 4, 7, 8, 11 }, "1 b3 3 5 #5 7" },
        { Scale::diminishedHalfWhole, "Diminished (Half-Whole)", { 0, 1, 3, 4, 6, 7, 9, 10 }, "1 b2 #2 3 #4 5 6 b7" },
        { Scale::diminishedWholeHalf, "Diminished (Whole-Half)", { 0, 2, 3, 5, 6, 8, 9, 11 }, "1 2 b3 4 b5 b6 6 7" },
        { Scale::hungarianMinor, "Hungarian Minor", { 0, 2, 3, 6, 7, 8, 11 }, "1 2 b3 #4 5 b6 7" },
        { Scale::neapolitanMinor, "Neapolitan Minor", { 0, 1, 3, 5, 7, 8, 11 }, "1 b2 b3 4 5 b6 7" },
        { Scale::neapolitanMajor, "Neapolitan Major", { 0, 1, 3, 5, 7, 9, 11 }, "1 b2 b3 4 5 6 7" },
        { Scale::enigmatic, "Enigmatic", { 0, 1, 4, 6, 8, 10, 11 }, "1 b2 3 #4 #5 #6 7" },
        { Scale::persian, "Persian", { 0, 1, 4, 5, 6, 8, 11 }, "1 b2 3 4 b5 b6 7" },
        { Scale::doubleHarmonicMajor, "Double Harmonic Major", { 0, 1, 4, 5, 7, 8, 11 }, "1 b2 3 4 5 b6 7" },
        { Scale::altered, "Altered", { 0, 1, 3, 4, 6, 8, 10 }, "1 b2 #2 3 b5 b6 b7" },
        { Scale::bebopMajor, "Bebop Major", { 0, 2, 4, 5, 7, 8, 9, 11 }, "1 2 3 4 5 #5 6 7" },
        { Scale::bebopDominant, "Bebop Dominant", { 0, 2, 4, 5, 7, 9, 10, 11 }, "1 2 3 4 5 6 b7 7" },
    };
    return rows;
}

std::string labelsOfMembers (Scale scale)
{
    std::ostringstream out;
    const auto set = corvane::semitonesInScale (scale);
    for (int s = 0; s < 12; ++s)
        if (set[static_cast<size_t> (s)])
            out << (out.tellp() > 0 ? " " : "") << corvane::scaleDegreeLabel (scale, s);
    return out.str();
}
} // namespace

TEST (Scales, TableHoldsAllScalesInChoiceOrder)
{
    const auto& rows = scaleTable();
    // Must stop the test on a mismatch, because the loop indexes the library's arrays by the row
    // count of this table.
    ASSERT_EQ (rows.size(), corvane::allScales.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (corvane::allScales[i], rows[i].scale) << i;
        // Values have to run from 0 without gaps, since scales are cast to an index elsewhere, and
        // choiceFromIndex relies on the same numbering.
        EXPECT_EQ (static_cast<size_t> (rows[i].scale), i);
        EXPECT_STREQ (corvane::scaleNames[i], rows[i].name);
    }
}

TEST (Scales, MembersAndLabelsOfEveryScale)
{
    for (const auto& row : scaleTable())
    {
        SCOPED_TRACE (row.name);
        const auto set = corvane::semitonesInScale (row.scale);
        std::vector<int> members;
        for (int s = 0; s < 12; ++s)
            if (set[static_cast<size_t> (s)])
                members.push_back (s);

        EXPECT_EQ (members, row.members);
        EXPECT_TRUE (set[0]);
        EXPECT_EQ (labelsOfMembers (row.scale), row.labels);

        // The remainder of a negative number is negative or zero in C++, so 12 is added and the
        // remainder taken again: -1 becomes 11 and -36 becomes 0.
        for (int n = -36; n <= 36; ++n)
            EXPECT_EQ (corvane::isInScale (row.scale, n), set[static_cast<size_t> ((n % 12 + 12) % 12)]) << n;
    }
}

TEST (Scales, DegreeNumbersCountedOrFromTheirRow)
{
    using Row = corvane::DegreeRow;
    // An all-zero row means that no semitone has a degree number, and labels then use the
    // chromatic names.
    EXPECT_EQ (corvane::degreeNumbers (Scale::chromatic), Row {});
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ (corvane::degreeNumbers (Scale::major), (Row { 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7 }));
    // Degrees here equal the position among the seven members: semitone 10 is the sixth member,
    // which is why its label is "#6" and not "b7".
    EXPECT_EQ (corvane::degreeNumbers (Scale::enigmatic), (Row { 1, 2, 0, 0, 3, 0, 4, 0, 5, 0, 6, 7 }));
    // Six members cannot simply be counted, as the blues has no second or sixth. Its semitones 6
    // and 7 share degree 5 and read "b5" and "5"; Bebop Dominant likewise gives both 10 and 11
    // degree 7.
    EXPECT_EQ (corvane::degreeNumbers (Scale::blues), (Row { 1, 0, 0, 3, 0, 4, 5, 5, 0, 0, 7, 0 }));
    EXPECT_EQ (corvane::degreeNumbers (Scale::bebopDominant), (Row { 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 7, 7 }));

    for (const auto& row : scaleTable())
    {
        const auto degrees = corvane::degreeNumbers (row.scale);
        const auto set = corvane::semitonesInScale (row.scale);
        // The check runs one way only: a semitone outside the scale must have degree 0, but a
        // member may have 0 too, as in Chromatic.
        for (size_t s = 0; s < 12; ++s)
            EXPECT_TRUE (set[s] || degrees[s] == 0) << row.name << " semitone " << s;
    }
}

TEST (Scales, LabelsIgnoreTheOctave)
{
    struct Case
    {
        Scale scale;
        int n;
        const char* expected;
    };
    // Steps are first reduced to 0 to 11, downwards as well: -8 becomes 4, the "3" of Major, and
    // -6 becomes 6, the "b5" of Blues.
    const Case cases[] = {
        { Scale::major, -12, "1" },
        { Scale::major, 0, "1" },
        { Scale::major, 12, "1" },
        { Scale::major, -1, "7" },
        { Scale::major, -8, "3" },
        { Scale::minor, 15, "b3" },
        { Scale::blues, 6, "b5" },
        { Scale::blues, 7, "5" },
        { Scale::blues, -6, "b5" },
        { Scale::augmented, 3, "b3" },
        { Scale::augmented, 4, "3" },
        { Scale::augmented, 8, "#5" },
        { Scale::diminishedHalfWhole, 3, "#2" },
        { Scale::major, 1, "b2" }, // not a member: chromatic name
    };
    for (const auto& c : cases)
        EXPECT_STREQ (corvane::scaleDegreeLabel (c.scale, c.n), c.expected) << static_cast<int> (c.scale) << "/" << c.n;
}

TEST (Scales, ValuesThatAreNotScalesCountAsChromatic)
{
    // One below the first value, one past the last (25), and one far off. Such a value acts as
    // chromatic here, whereas choiceFromIndex answers an index out of range with major.
    for (int bad : { -1, 26, 1000 })
    {
        const auto scale = static_cast<Scale> (bad);
        EXPECT_EQ (corvane::semitonesInScale (scale), corvane::semitonesInScale (Scale::chromatic));
        EXPECT_EQ (corvane::degreeNumbers (scale), corvane::DegreeRow {});
        EXPECT_TRUE (corvane::isInScale (scale, 1));
        EXPECT_STREQ (corvane::scaleDegreeLabel (scale, 6), "#4");
    }
}
