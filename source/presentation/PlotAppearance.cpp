/*
 * Reduces the analysis to the values a plot frame depends on and compares two such reductions.
 * describeAnalysis asks showsPitch first, passing the sample rate and history length held in the
 * appearance, so both must be set beforehand.
 */
#include "presentation/PlotAppearance.h"

#include "presentation/HistoryWash.h"

namespace corvane
{
bool PlotAppearance::operator== (const PlotAppearance& other) const noexcept
{
    // A field missing from this chain could change without the two appearances comparing unequal.
    return layout == other.layout && naming == other.naming && historySeconds == other.historySeconds &&
           inTuneCents == other.inTuneCents && litBandScale == other.litBandScale && sampleRate == other.sampleRate &&
           highestNote == other.highestNote && showsPitch == other.showsPitch && markerHz == other.markerHz &&
           clipping == other.clipping && nearest == other.nearest && historyWriteIndex == other.historyWriteIndex &&
           historyCount == other.historyCount;
}

bool showsPitch (const PitchReading& reading, const PitchHistory& history, double sampleRate,
                 float historySeconds) noexcept
{
    if (reading.frequencyHz.has_value())
        return true;

    // With no current pitch, one entry above zero among the visible points is enough, so the plot
    // keeps changing until the last sung note has scrolled out.
    const auto points = washPointCount (history, sampleRate, historySeconds);
    for (int k = 0; k < points; ++k)
        if (history.framesAgo (k) > 0.0f)
            return true;
    return false;
}

void describeAnalysis (PlotAppearance& appearance, const PitchReading& reading, const PitchHistory& history) noexcept
{
    appearance.showsPitch = showsPitch (reading, history, appearance.sampleRate, appearance.historySeconds);
    if (! appearance.showsPitch)
    {
        // Fixed values make successive silent frames compare equal although the history's
        // writeIndex may differ.
        appearance.markerHz = 0.0f;
        appearance.clipping = false;
        appearance.nearest.reset();
        appearance.historyWriteIndex = 0;
        appearance.historyCount = 0;
        return;
    }

    appearance.markerHz = reading.frequencyHz.value_or (0.0f);
    appearance.clipping = reading.clipping;
    appearance.nearest = reading.nearestNote;
    appearance.historyWriteIndex = history.writeIndex;
    appearance.historyCount = history.count;
}
} // namespace corvane
