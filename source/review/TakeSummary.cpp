/*
 * Turns the frames of a take into intonation figures, one entry per sung note and a last one for
 * the whole take. summarise sorts the cents of countable frames into a list per note and one
 * overall, and figuresOf reduces each list with the help of percentile.
 */
#include "review/TakeSummary.h"

#include "theory/Intonation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace corvane::review
{
bool hasCountablePitch (const FrameRow& row) noexcept
{
    return row.frequencyHz.has_value() && row.nearest.has_value() && row.level == InputLevel::loudEnough;
}

NoteFigures figuresOf (std::vector<double> cents)
{
    NoteFigures figures;
    figures.frames = static_cast<int> (cents.size());
    // Returns before the percentiles and the divisions below, which need at least one value; the
    // figures stay at zero.
    if (cents.empty())
        return figures;

    std::sort (cents.begin(), cents.end());
    figures.medianCents = percentile (cents, 50.0);
    figures.meanCents = std::accumulate (cents.begin(), cents.end(), 0.0) / static_cast<double> (cents.size());
    figures.spreadCents = percentile (cents, 75.0) - percentile (cents, 25.0);
    const auto inTune =
        std::count_if (cents.begin(), cents.end(), [] (double c) { return isInTune (static_cast<float> (c)); });
    figures.inTunePercent = 100.0 * static_cast<double> (inTune) / static_cast<double> (cents.size());
    return figures;
}

double percentile (const std::vector<double>& sortedValues, double p)
{
    // Between four values p = 75 gives position 2.25, a quarter of the way from the third to the
    // fourth. An empty vector would make size() - 1 wrap round.
    const auto position = p / 100.0 * static_cast<double> (sortedValues.size() - 1);
    const auto below = static_cast<size_t> (std::floor (position));
    // At p = 100 below is already the last index, so this keeps the read inside the vector.
    const auto above = std::min (below + 1, sortedValues.size() - 1);
    const auto fraction = position - static_cast<double> (below);
    return sortedValues[below] + fraction * (sortedValues[above] - sortedValues[below]);
}

std::vector<NoteFigures> summarise (const std::vector<FrameRow>& rows)
{
    // The map's key order is what puts the summary in order of MIDI note.
    std::map<int, std::vector<double>> centsByNote;
    std::map<int, int> stepOfNote;
    std::vector<double> allCents;
    for (const auto& row : rows)
    {
        if (! hasCountablePitch (row))
            continue;
        const auto cents = static_cast<double> (row.nearest->cents);
        centsByNote[row.nearest->midiNote].push_back (cents);
        stepOfNote[row.nearest->midiNote] = row.nearest->semitonesAboveRoot;
        allCents.push_back (cents);
    }

    std::vector<NoteFigures> summary;
    for (auto& [midiNote, cents] : centsByNote)
    {
        auto figures = figuresOf (std::move (cents));
        figures.midiNote = midiNote;
        figures.semitonesAboveRoot = stepOfNote[midiNote];
        summary.push_back (figures);
    }
    summary.push_back (figuresOf (std::move (allCents)));
    return summary;
}
} // namespace corvane::review
