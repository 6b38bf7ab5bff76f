/*
 * Checks reading and writing of twelve-note tunings as Scala text. Helpers build a small valid
 * file from a list of pitch lines; the tests then vary one thing at a time and look at the
 * reading, which carries either a tuning with its description or an error naming the place. The
 * last tests send tunings through writeScalaFile and back through readScalaFile and demand exact
 * equality, so the writer's number format and the reader's parsing have to be changed together.
 */
#include "theory/ScalaFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cmath>
#include <string>
#include <vector>

namespace
{
/** A 12-note file: a comment, a description, the count, eleven pitches and a period. */
std::string fileWith (const std::vector<std::string>& pitches, const std::string& count = "12",
                      const std::string& description = "A test tuning")
{
    std::string text = "! test.scl\n!\n" + description + "\n " + count + "\n!\n";
    for (const auto& pitch : pitches)
        text += " " + pitch + "\n";
    return text;
}

// Eleven pitches in cents followed by the period as a ratio. The ".0" matters: a number with a dot
// is read as cents, one without as a ratio, so a bare "100" would mean 100/1.
std::vector<std::string> equalTemperamentLines()
{
    std::vector<std::string> lines;
    for (int k = 1; k <= 11; ++k)
        lines.push_back (std::to_string (k * 100) + ".0");
    lines.push_back ("2/1");
    return lines;
}
} // namespace

TEST (ScalaFile, ReadsCentsRatiosWholeNumbersAndCommentsAfterThem)
{
    // Werckmeister III as the Scala archive writes it: ratios where the pitch is pure.
    const auto text = fileWith ({ "90.225 ! a limma", "192.18", "32/27 a pure minor third", "390.225", "4/3", "588.27",
                                  "696.09", "128/81", "888.27", "16/9", "1092.18", "2" });
    // The file's first pitch lands in cents[1], because cents[0] is the unwritten root at 0. The
    // twelfth line, here "2" for 2/1, is the period, which is checked but has no slot among the
    // twelve.
    const auto reading = corvane::readScalaFile (text);
    ASSERT_TRUE (reading.tuning.has_value()) << reading.error;
    EXPECT_EQ (reading.description, "A test tuning");
    EXPECT_EQ (reading.tuning->cents[0], 0.0);
    EXPECT_DOUBLE_EQ (reading.tuning->cents[1], 90.225);
    // Ratios pass through a logarithm, hence the tolerance; 32/27 comes to about 294.135 cents.
    // Pitches already given in cents are compared almost exactly.
    EXPECT_NEAR (reading.tuning->cents[3], 1200.0 * std::log2 (32.0 / 27.0), 1e-12);
    EXPECT_NEAR (reading.tuning->cents[5], 1200.0 * std::log2 (4.0 / 3.0), 1e-12);
    EXPECT_DOUBLE_EQ (reading.tuning->cents[11], 1092.18);
}

TEST (ScalaFile, ABlankDescriptionAndWindowsLineEndsAreFine)
{
    // The blank line must still be taken as the description. Were it skipped, the count would
    // become the description and the first pitch the count.
    auto text = fileWith (equalTemperamentLines(), "12", "");
    std::string crlf;
    for (const auto c : text)
        crlf += c == '\n' ? std::string ("\r\n") : std::string (1, c);
    const auto reading = corvane::readScalaFile (crlf);
    ASSERT_TRUE (reading.tuning.has_value()) << reading.error;
    EXPECT_EQ (reading.description, "");
    EXPECT_DOUBLE_EQ (reading.tuning->cents[7], 700.0);
}

TEST (ScalaFile, RefusesWhatIsNotATwelveNoteOctaveTuningSayingWhereAndReadingNothing)
{
    auto pitches = equalTemperamentLines();
    const auto with = [&pitches] (size_t index, const std::string& line)
    {
        auto changed = pitches;
        changed[index] = line;
        return fileWith (changed);
    };
    // The description is line 3, the count line 4, the first pitch line 6.
    struct Case
    {
        std::string name;
        // A std::string rather than a character pointer, because the binary case contains zero
        // bytes and is built with an explicit length; as a plain C string it would end at the
        // first of them.
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases {
        { "seven notes", fileWith (pitches, "7"), "line 4: the tuning has 7 notes" },
        { "a count that is no number", fileWith (pitches, "twelve"),
          "line 4: the number of notes is not a whole number" },
        { "a period of a twelfth", with (11, "3/1"), "line 17: the period (the last pitch) must be 2/1 or 1200 cents" },
        { "a period in cents off by a cent", with (11, "1201.0"), "line 17: the period" },
        { "a malformed number of cents", with (2, "3o0.0"), "line 8: \"3o0.0\" is not a number of cents" },
        { "two dots", with (2, "300.0.5"), "line 8: \"300.0.5\" is not a number of cents" },
        { "a malformed ratio", with (0, "16//15"), "line 6: \"16//15\" is not a ratio" },
        { "a ratio of zero", with (4, "0/1"), "line 10: the ratio 0/1 is not above zero" },
        { "a negative ratio", with (4, "-5/4"), "line 10: the ratio -5/4 is not above zero" },
        { "a ratio over zero", with (4, "5/0"), "line 10: the ratio 5/0 is not above zero" },
        { "a pitch at the period", with (10, "1200.0"), "line 16: the pitch must lie above 0 and below 1200 cents" },
        { "a pitch below the first", with (0, "-10.0"), "line 6: the pitch must lie above 0 and below 1200 cents" },
        { "a pitch line without a number", with (3, ""), "line 9: a pitch is missing" },
        { "too few pitches", fileWith ({ "100.0", "200.0" }), "the file ends after 2 of its 12 pitches" },
        { "nothing but comments", "! only\n! comments\n", "the file has no description line" },
        { "no count", "just a description\n", "the file ends before the number of notes" },
        { "binary", std::string ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "this is not a text file" },
        { "huge", std::string (corvane::largestScalaFileBytes + 1, '!'), "the file is too large" },
    };
    for (const auto& c : cases)
    {
        const auto reading = corvane::readScalaFile (c.text);
        EXPECT_FALSE (reading.tuning.has_value()) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: a message may be the beginning of a longer error.
        EXPECT_EQ (reading.error.rfind (c.message, 0), 0u) << c.name << ": " << reading.error;
    }
}

TEST (ScalaFile, AWrittenTuningReadsBackExactly)
{
    const corvane::Temperament all[] = { corvane::Temperament::quarterCommaMeantone, corvane::Temperament::vallotti };
    for (const auto temperament : all)
    {
        const auto tuning = corvane::temperamentFromC (temperament);
        // This description would damage the file if written as it is: a leading "!" marks a
        // comment line, and the line break would push its second word into the place of the count.
        // The expected text shows the writer's answer, a space put in front and a space for the
        // break.
        const auto reading = corvane::readScalaFile (corvane::writeScalaFile (tuning, "!odd\ndescription"));
        ASSERT_TRUE (reading.tuning.has_value()) << reading.error;
        EXPECT_EQ (*reading.tuning, tuning);
        EXPECT_EQ (reading.description, " !odd description");
    }
}

TEST (ScalaFile, PitchesAtTheEdgesOfTheOctaveReadBackExactly)
{
    // The tiniest pitches above 0 need hundreds of digits in fixed notation; the largest lie a
    // hair below 1200 cents.
    corvane::TwelveToneTuning tuning;
    // These values catch a writer that rounds: the smallest double printed as 0.0, or the one just
    // below 1200 printed as 1200.0, would be refused by the reader as lying outside the octave.
    // They are also out of order, so pitches need not ascend.
    const double edges[] = { std::numeric_limits<double>::denorm_min(), 8e-67, 1e-300, 1e-9,
                             std::nextafter (1200.0, 0.0), 1199.999999999, 0.5, 1.0, 700.0, 1000.0, 1100.0 };
    // Degree 0 is left at its default, which has to be 0 for the final comparison to hold, since
    // the reader puts 0 there.
    for (size_t degree = 1; degree < 12; ++degree)
        tuning.cents[degree] = edges[degree - 1];

    const auto reading = corvane::readScalaFile (corvane::writeScalaFile (tuning, "edges"));
    ASSERT_TRUE (reading.tuning.has_value()) << reading.error;
    EXPECT_EQ (*reading.tuning, tuning);
}
