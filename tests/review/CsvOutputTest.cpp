// The CSV of a take's review: fields, numbers and rows as a spreadsheet or a script reads them.
#include "review/CsvOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace corvane;
using namespace corvane::review;

TEST (CsvOutput, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "take.wav", "take.wav" },
        { "", "" },
        { "my take, first.wav", "\"my take, first.wav\"" },
        { "say \"a\".wav", "\"say \"\"a\"\".wav\"" },
        { "two\nlines.wav", "\"two\nlines.wav\"" },
        { "cr\r.wav", "\"cr\r.wav\"" },
        { "it's; fine.wav", "it's; fine.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (csvField (c.text), c.expected) << c.text;
}

// The columns were first written with printf's %.Nf; a reader that compares files across
// versions must see the same digits, rounding included.
TEST (CsvOutput, NumbersHaveTheDigitsOfPrintfInTheCLocale)
{
    const double values[] = { 0.0,    -0.0,     0.125,          0.375,       2.5,    -2.5,       1.005,
                              -0.001, 0.0005,   0.042666667,    440.0004999, 1e-9,   123456.789, -15.555,
                              99.95,  0.999999, 0.042666666667, 1077.1647,   63.544, 1e15 };
    for (const auto value : values)
        for (const auto decimals : { 0, 1, 2, 3, 6 })
        {
            char expected[128];
            std::snprintf (expected, sizeof (expected), "%.*f", decimals, value);
            EXPECT_EQ (fixedPoint (value, decimals), expected) << value << " with " << decimals;
        }
}

TEST (CsvOutput, FrameRowsCarryEveryColumnOfTheHeader)
{
    FrameRow voiced;
    voiced.frequencyHz = 440.0f;
    voiced.nearest = NearestNote { 70, -3.456f, 10 };
    voiced.level = InputLevel::loudEnough;
    voiced.peak = 0.5f;
    voiced.rms = 0.25f;
    voiced.clipping = true;
    FrameRow quiet;
    quiet.level = InputLevel::tooQuiet;

    std::ostringstream csv;
    writeFrameRows (csv, { quiet, voiced }, 48000.0, corvane::NoteNaming { NoteSpelling::sharps }, corvane::Scale::chromatic, std::string ("a,b.wav"));
    // The second frame starts 2048 samples in: 2048 / 48000 = 0.0426666... s. MIDI 70 is A#4
    // in sharps.
    EXPECT_EQ (csv.str(), "\"a,b.wav\",0,0.000000,,,,,,too_quiet,0.000000,0.000000,0\n"
                          "\"a,b.wav\",1,0.042667,440.000,70,A#4,-3.46,10,loud_enough,0.500000,0.250000,1\n");

    std::ostringstream flats;
    writeFrameRows (flats, { voiced }, 0.0, corvane::NoteNaming { NoteSpelling::flats }, corvane::Scale::chromatic, std::nullopt);
    EXPECT_EQ (flats.str(), "0,0.000000,440.000,70,Bb4,-3.46,10,loud_enough,0.500000,0.250000,1\n")
        << "no file column; no time without a sample rate";

    // Every row has as many fields as its header.
    const auto fields = [] (const std::string& line) { return std::count (line.begin(), line.end(), ',') + 1; };
    EXPECT_EQ (fields (frameCsvHeader (false)), fields (flats.str().substr (0, flats.str().size() - 1)));
    EXPECT_EQ (fields (frameCsvHeader (true)), fields (frameCsvHeader (false)) + 1);
    EXPECT_EQ (fields (summaryCsvHeader), fields ("quiet.wav,all,,,0,0.000,,,,"));
}
