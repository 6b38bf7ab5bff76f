/*
 * Turns the pitch history into the trapezoids of the wash under the curve. washPointCount() limits
 * how many frames take part, and layOutHistoryWash() joins each neighbouring pair, newest first,
 * so n points give at most n - 1 columns.
 */
#include "presentation/HistoryWash.h"

#include "analysis/FrameMeasurements.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    float framePeriodSeconds (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? static_cast<float> (frameLength / sampleRate) : 0.0f;
    }
} // namespace

int washPointCount (const PitchHistory& history, double sampleRate, float historySeconds) noexcept
{
    const auto period = framePeriodSeconds (sampleRate);
    // Written as a negation so that NaN also gives 0.
    if (! (historySeconds > 0.0f && period > 0.0f))
        return 0;
    // Rounded up so that the last partial frame still counts: 1 s at 0.3 s per frame gives 4
    // points, aged 0 to 0.9 s. The limit is applied before the cast, which a huge quotient would
    // overflow.
    return static_cast<int> (
        std::min (std::ceil (static_cast<double> (historySeconds / period)), static_cast<double> (history.count)));
}

void layOutHistoryWash (const PitchHistory& history, const WashFrame& frame, std::vector<WashColumn>& columns)
{
    columns.clear();

    const auto points = washPointCount (history, frame.sampleRate, frame.historySeconds);
    const auto left = plotLeft (frame.metrics);
    const auto right = plotRight (frame.metrics, frame.width);
    if (points < 2 || left >= right)
        return;

    const auto period = framePeriodSeconds (frame.sampleRate);
    for (int k = 0; k + 1 < points; ++k)
    {
        const auto newer = history.framesAgo (k);
        const auto older = history.framesAgo (k + 1);
        if (! (newer > 0.0f && older > 0.0f))
            continue; // a frame without pitch leaves a gap

        columns.push_back ({ ageToX (static_cast<float> (k) * period, frame.historySeconds, left, right),
                             pitchToY (newer, frame.rootHz, frame.range, frame.height),
                             ageToX (static_cast<float> (k + 1) * period, frame.historySeconds, left, right),
                             pitchToY (older, frame.rootHz, frame.range, frame.height), frame.height });
    }
}
} // namespace corvane
