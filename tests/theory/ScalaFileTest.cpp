#include "theory/ScalaFile.h"
#include "theory/YardstickChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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
        { "a pitch at the period", with (10, "1200.0"), "line 16: the pitch must be at least 0 and below 1200 cents" },
        { "a pitch below the first", with (0, "-10.0"), "line 6: the pitch must be at least 0 and below 1200 cents" },
        { "a hair below the first", with (0, "-0.000001"), "line 6: the pitch must be at least 0" },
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
    const double edges[] = { std::numeric_limits<double>::denorm_min(),
                             8e-67,
                             1e-300,
                             1e-9,
                             std::nextafter (1200.0, 0.0),
                             1199.999999999,
                             0.5,
                             1.0,
                             700.0,
                             1000.0,
                             1100.0 };
    for (size_t degree = 1; degree < 12; ++degree)
        tuning.cents[degree] = edges[degree - 1];

    const auto reading = corvane::readScalaFile (corvane::writeScalaFile (tuning, "edges"));
    ASSERT_TRUE (reading.tuning.has_value()) << reading.error;
    EXPECT_EQ (*reading.tuning, tuning);
}

TEST (ScalaFile, ADegreeAtTheFirstPitchIsAUnisonWithIt)
{
    // The format takes any pitch above zero as a ratio or any number of cents; 1/1 and 0.0 are
    // the first pitch again, as a tuning that gives two pitch classes one pitch means.
    for (const auto* unison : { "1/1", "0.0", "1", "+0.0", "0.000 ! a unison" })
    {
        auto pitches = equalTemperamentLines();
        pitches[4] = unison;
        const auto reading = corvane::readScalaFile (fileWith (pitches));
        ASSERT_TRUE (reading.tuning.has_value()) << unison << ": " << reading.error;
        EXPECT_EQ (reading.tuning->cents[5], 0.0) << unison;
        EXPECT_DOUBLE_EQ (reading.tuning->cents[4], 400.0) << unison;

        const auto again = corvane::readScalaFile (corvane::writeScalaFile (*reading.tuning, "unison"));
        ASSERT_TRUE (again.tuning.has_value()) << again.error;
        EXPECT_EQ (*again.tuning, *reading.tuning);
    }
}

namespace
{
/** A folder of a test's own for files, removed afterwards. */
struct ScratchFolder
{
    std::filesystem::path path;

    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-scala-XXXXXX").string();
        path = mkdtemp (pattern.data()) != nullptr ? std::filesystem::path (pattern) : std::filesystem::path();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::filesystem::path write (const std::string& name, const std::string& bytes) const
    {
        std::ofstream (path / name, std::ios::binary) << bytes;
        return path / name;
    }
};
} // namespace

TEST (ScalaFile, AFileOnDiskIsReadWithTheReadersOwnWords)
{
    ScratchFolder folder;
    ASSERT_FALSE (folder.path.empty());
    const auto good = fileWith (equalTemperamentLines());
    struct Case
    {
        std::string name;
        std::filesystem::path path;
        std::string message; // empty: read
    };
    const std::vector<Case> cases {
        { "a tuning", folder.write ("good.scl", good), "" },
        { "at the largest size",
          folder.write ("largest.scl", good + std::string (corvane::largestScalaFileBytes - good.size(), '!')), "" },
        { "a byte past it",
          folder.write ("large.scl", good + std::string (corvane::largestScalaFileBytes + 1 - good.size(), '!')),
          "the file is too large for a Scala tuning file" },
        { "five megabytes", folder.write ("huge.scl", std::string (5 << 20, '!')),
          "the file is too large for a Scala tuning file" },
        // A picture's first bytes: a zero byte on the third line, after a line that looks like
        // a count of notes.
        { "binary", folder.write ("picture.scl", std::string ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02", 19)),
          "this is not a text file" },
        { "missing", folder.path / "missing.scl", "there is no such file" },
        { "a folder", folder.path, "this is a folder, not a Scala tuning file" },
    };
    for (const auto& c : cases)
    {
        const auto loaded = corvane::loadScalaFile (c.path);
        const auto chosen = corvane::TuningChoice::fromScalaFileAt (c.path);
        if (c.message.empty())
        {
            ASSERT_TRUE (loaded.text.has_value()) << c.name << ": " << loaded.error;
            ASSERT_TRUE (std::holds_alternative<corvane::TuningChoice> (chosen)) << c.name;
            EXPECT_EQ (std::get<corvane::TuningChoice> (chosen).scalaName, c.path.filename().string());
            continue;
        }
        // What cannot be loaded and what is loaded but refused say their words the same way.
        const auto said = loaded.text.has_value() ? corvane::readScalaFile (*loaded.text).error : loaded.error;
        EXPECT_EQ (said, c.message) << c.name;
        ASSERT_TRUE (std::holds_alternative<std::string> (chosen)) << c.name;
        EXPECT_EQ (std::get<std::string> (chosen), c.message) << c.name;
    }
}

TEST (ScalaFile, EightBitTextComesBackAsUtf8AndUtf8AsItIs)
{
    ScratchFolder folder;
    ASSERT_FALSE (folder.path.empty());
    const auto pitches = equalTemperamentLines();
    // "Caf\xe9" in Latin-1, as the format's 8-bit files write it; the same in UTF-8.
    for (const auto& [written, read] : { std::pair<std::string, std::string> { "Caf\xe9 \xb1", "Caf\xc3\xa9 \xc2\xb1" },
                                         { "Caf\xc3\xa9 \xe2\x99\xad", "Caf\xc3\xa9 \xe2\x99\xad" } })
    {
        const auto loaded = corvane::loadScalaFile (folder.write ("text.scl", fileWith (pitches, "12", written)));
        ASSERT_TRUE (loaded.text.has_value()) << loaded.error;
        const auto reading = corvane::readScalaFile (*loaded.text);
        ASSERT_TRUE (reading.tuning.has_value()) << reading.error;
        EXPECT_EQ (reading.description, read);
    }
}

TEST (ScalaFile, ANamedPipeIsReadOnceToItsEnd)
{
    ScratchFolder folder;
    ASSERT_FALSE (folder.path.empty());
    const auto pipe = folder.path / "tuning.scl";
    ASSERT_EQ (mkfifo (pipe.c_str(), 0600), 0);
    const auto text = fileWith (equalTemperamentLines());
    // The writer's end: one pass of the text, then the pipe is closed, as a program piping a
    // file in does; a second open would wait for a writer that never comes.
    std::thread writer ([&] { std::ofstream (pipe, std::ios::binary) << text; });
    const auto loaded = corvane::loadScalaFile (pipe);
    writer.join();
    ASSERT_TRUE (loaded.text.has_value()) << loaded.error;
    EXPECT_EQ (*loaded.text, text);
}
