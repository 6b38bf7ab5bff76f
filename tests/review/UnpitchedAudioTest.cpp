#include "review/UnpitchedAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::review;

namespace
{
/** Rows from a pattern: 'L' loud without a pitch, 'P' loud with one, 'q' too quiet, 's' silent. */
std::vector<FrameRow> rowsOf (const std::string& pattern)
{
    std::vector<FrameRow> rows;
    for (const auto c : pattern)
    {
        FrameRow row;
        row.level = c == 's' ? InputLevel::silent : (c == 'q' ? InputLevel::tooQuiet : InputLevel::loudEnough);
        if (c == 'P')
            row.frequencyHz = 440.0f;
        rows.push_back (row);
    }
    return rows;
}
} // namespace

TEST (UnpitchedAudio, CountsStretchesAsLongAsTheShortestNote)
{
    // A frame lasts 2048 / rate: at 48 kHz two frames (85 ms) reach the shortest note (80 ms), at
    // 96 kHz four, at 8 kHz one; at 51.2 kHz two frames last exactly 80 ms and count.
    struct Case
    {
        const char* pattern;
        double rate;
        int framesCounted;
    };
    const Case cases[] = {
        { "", 48000.0, 0 },       { "L", 48000.0, 0 },     { "LL", 48000.0, 2 },   { "PLP", 48000.0, 0 },
        { "PLLP", 48000.0, 2 },   { "LLqLL", 48000.0, 4 }, { "LsL", 48000.0, 0 },  { "LPLLL", 48000.0, 3 },
        { "LLLLLL", 48000.0, 6 }, { "qqqq", 48000.0, 0 },  { "ssss", 48000.0, 0 }, { "PPPP", 48000.0, 0 },
        { "LLPLLL", 48000.0, 5 }, { "LLL", 96000.0, 0 },   { "LLLL", 96000.0, 4 }, { "L", 8000.0, 1 },
        { "LqL", 8000.0, 2 },     { "LL", 51200.0, 2 },    { "L", 51200.0, 0 },    { "LL", 51200.0001, 0 },
        { "LLLL", 0.0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto expected = c.rate > 0.0 ? c.framesCounted * 2048.0 / c.rate : 0.0;
        EXPECT_DOUBLE_EQ (loudWithoutPitchSeconds (rowsOf (c.pattern), c.rate), expected)
            << c.pattern << " at " << c.rate;
    }
}
