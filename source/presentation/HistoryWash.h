#pragma once

#include "analysis/PitchReading.h"
#include "presentation/Layout.h"

#include <vector>

namespace corvane
{
/** One column of the translucent wash under the pitch history: the trapezoid between two
    neighbouring frames' points and the plot's bottom edge, the newer frame on the left of
    the pair as the plot scrolls to the left. */
struct WashColumn
{
    float newerX, newerY;
    float olderX, olderY;
    float bottom;
};

/** What the wash is laid out in. */
struct WashFrame
{
    double sampleRate = 0.0;
    float historySeconds = 0.0f;
    float rootHz = 0.0f;
    DisplayRange range = defaultDisplayRange;
    PlotMetrics metrics = normalPlotMetrics;
    float width = 0.0f;
    float height = 0.0f;
};

/** Frames of the history the wash spans: as many as fit in historySeconds at one per
    analysis frame, at most as many as the ring holds; 0 without a sample rate. */
int washPointCount (const PitchHistory& history, double sampleRate, float historySeconds) noexcept;

/** Lays out the wash of a history, newest frame first, into columns (cleared first). A frame
    without pitch leaves a gap on both its sides. Allocates nothing while columns has room for
    PitchHistory::capacity - 1 entries. [any thread] */
void layOutHistoryWash (const PitchHistory& history, const WashFrame& frame, std::vector<WashColumn>& columns);
} // namespace corvane
