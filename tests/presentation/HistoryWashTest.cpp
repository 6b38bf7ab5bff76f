/*
 * Checks how a ring of past pitches becomes the columns of the history wash. Entries go into a
 * `PitchHistory` oldest first; the layout reads them back from the newest and joins each
 * neighbouring pair into one column, starting at the plot's right edge. The number of points is
 * limited both by the seconds shown and by the entries held, and a zero entry means no pitch.
 * Expected positions come from the same `plotLeft`, `plotRight` and `pitchToY` functions that the
 * layout tests check separately.
 */
#include "presentation/HistoryWash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using corvane::PitchHistory;
using corvane::WashColumn;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double framePeriod = 2048.0 / sampleRate; // 42.67 ms
constexpr float width = 622.0f;
constexpr float height = 500.0f;

corvane::WashFrame frameOf (float historySeconds, double rate = sampleRate)
{
    return { rate,  historySeconds, 261.6256f, corvane::DisplayRange::twoOctaves, corvane::normalPlotMetrics,
             width, height };
}

/** A history of the given entries, oldest first, appended after `before` zeros that the wash
    must never reach. */
PitchHistory historyOf (const std::vector<float>& entries, int before = 0)
{
    PitchHistory history;
    for (int i = 0; i < before; ++i)
        history.append (0.0f);
    for (const auto entry : entries)
        history.append (entry);
    return history;
}

std::vector<WashColumn> washOf (const PitchHistory& history, const corvane::WashFrame& frame)
{
    std::vector<WashColumn> columns;
    // Room for the most columns a full ring can give, since n points make n - 1 columns.
    columns.reserve (PitchHistory::capacity - 1);
    corvane::layOutHistoryWash (history, frame, columns);
    return columns;
}
} // namespace

TEST (PitchHistory, FramesAgoCountsBackFromTheNewestAcrossTheRingsEnd)
{
    PitchHistory history;
    // Each value is its own place in the order of appending, so a wrong index shows at once which
    // entry was read instead.
    for (int i = 1; i <= PitchHistory::capacity + 3; ++i)
        history.append (static_cast<float> (i));

    // The newest three went round the end of the ring into its first slots.
    ASSERT_EQ (history.writeIndex, 3);
    EXPECT_EQ (history.framesAgo (0), static_cast<float> (PitchHistory::capacity + 3));
    EXPECT_EQ (history.framesAgo (2), static_cast<float> (PitchHistory::capacity + 1));
    EXPECT_EQ (history.framesAgo (3), static_cast<float> (PitchHistory::capacity)); // the last slot
    // The newest value is capacity + 3, and capacity - 1 steps back from it is 4. Values 1 to 3
    // were overwritten.
    EXPECT_EQ (history.framesAgo (PitchHistory::capacity - 1), 4.0f);               // the oldest kept
}

TEST (HistoryWash, SpansAsManyFramesAsTheHistorySecondsHoldAtMostWhatTheRingHas)
{
    struct Case
    {
        std::string name;
        float seconds;
        int entries;
        double rate;
        int points;
    };
    // In the third case, one period as a float is a hair below the double value, so rounding up
    // gives one point and not two.
    const std::vector<Case> cases {
        { "a whole span of 7.25 s: ceil (7.25 / 42.67 ms)", 7.25f, 400, sampleRate, 170 },
        { "fewer entries than the span", 7.25f, 100, sampleRate, 100 },
        { "exactly one period", static_cast<float> (framePeriod), 400, sampleRate, 1 },
        { "no sample rate yet", 7.25f, 400, 0.0, 0 },
        { "no history seconds", 0.0f, 400, sampleRate, 0 },
    };
    for (const auto& c : cases)
    {
        // Every entry has a pitch, so no column is lost to a gap and the column count depends on
        // the point count alone.
        const auto history = historyOf (std::vector<float> (static_cast<size_t> (c.entries), 440.0f));
        EXPECT_EQ (corvane::washPointCount (history, c.rate, c.seconds), c.points) << c.name;
        // n points make n - 1 columns; fewer than two points make none.
        EXPECT_EQ (static_cast<int> (washOf (history, frameOf (c.seconds, c.rate)).size()), std::max (0, c.points - 1))
            << c.name;
    }
}

TEST (HistoryWash, RunsFromTheNewestAtTheRightEdgeLeftwardsOnePeriodAColumn)
{
    // Rising pitches, oldest first: the newest is the highest and must be drawn rightmost.
    const auto history = historyOf ({ 220.0f, 330.0f, 440.0f }, 5);
    const auto frame = frameOf (7.25f);
    const auto columns = washOf (history, frame);
    ASSERT_EQ (columns.size(), 2u);

    const auto left = corvane::plotLeft (frame.metrics);
    const auto right = corvane::plotRight (frame.metrics, width);
    // One frame's share of the line area: 0.04267 / 7.25 * 550, about 3.24 px.
    const auto step = static_cast<float> (framePeriod / 7.25 * (right - left));
    const auto rootHz = frame.rootHz;
    const auto yOf = [&] (float hz) { return corvane::pitchToY (hz, rootHz, frame.range, height); };

    EXPECT_FLOAT_EQ (columns[0].newerX, right);
    EXPECT_NEAR (columns[0].olderX, right - step, 1e-3);
    EXPECT_NEAR (columns[1].olderX, right - 2.0f * step, 1e-3);
    // Neighbouring columns share an edge: the older side of one has the same pitch as the newer
    // side of the next, so the wash has no steps between them.
    EXPECT_FLOAT_EQ (columns[0].newerY, yOf (440.0f));
    EXPECT_FLOAT_EQ (columns[0].olderY, yOf (330.0f));
    EXPECT_FLOAT_EQ (columns[1].newerY, yOf (330.0f));
    EXPECT_FLOAT_EQ (columns[1].olderY, yOf (220.0f));
    for (const auto& column : columns)
        EXPECT_EQ (column.bottom, height);
}

TEST (HistoryWash, AFrameWithoutPitchLeavesAGapOnBothItsSides)
{
    // Oldest first: pitch, pitch, none, pitch, pitch. The columns touching the silent frame go.
    const auto columns = washOf (historyOf ({ 300.0f, 310.0f, 0.0f, 320.0f, 330.0f }), frameOf (7.25f));
    ASSERT_EQ (columns.size(), 2u);
    // The root and range repeat those in `frameOf`; if they differ, the expected heights no longer
    // match the layout.
    const auto yOf = [] (float hz)
    { return corvane::pitchToY (hz, 261.6256f, corvane::DisplayRange::twoOctaves, height); };
    EXPECT_FLOAT_EQ (columns[0].newerY, yOf (330.0f));
    EXPECT_FLOAT_EQ (columns[0].olderY, yOf (320.0f));
    EXPECT_FLOAT_EQ (columns[1].newerY, yOf (310.0f));
    EXPECT_FLOAT_EQ (columns[1].olderY, yOf (300.0f));
}

TEST (HistoryWash, NothingInAPlotWithoutALineArea)
{
    auto frame = frameOf (7.25f);
    // With the width at 42 the right gutter begins at 12, left of where the left gutter ends, so
    // the line area is less than empty. These three pitches would otherwise give two columns.
    frame.width = corvane::plotLeft (frame.metrics); // the gutters take everything
    EXPECT_TRUE (washOf (historyOf ({ 300.0f, 310.0f, 320.0f }), frame).empty());
}
