#pragma once

#include "review/FrameRow.h"

#include <optional>
#include <vector>

namespace corvane::review
{
/** How well one note (or a whole take) was sung, over the frames that count: frames with a
    pitch, a nearest note and a level loud enough to analyse. */
struct NoteFigures
{
    std::optional<int> midiNote; // empty for the whole take
    int semitonesAboveRoot = 0;
    int frames = 0;
    double medianCents = 0.0;
    double meanCents = 0.0;
    double spreadCents = 0.0; // interquartile range: 75th minus 25th percentile
    double inTunePercent = 0.0;
};

/** Whether a frame counts towards the figures: it has a pitch, a nearest note and a level loud
    enough to analyse. */
bool hasCountablePitch (const FrameRow& row) noexcept;

/** The figures of a set of deviations in cents (midiNote left empty); frames is their count. */
NoteFigures figuresOf (std::vector<double> cents);

/** The per-note figures of a take, ordered by MIDI note, followed by the whole take's. */
std::vector<NoteFigures> summarise (const std::vector<FrameRow>& rows);

/** The p-th percentile (0..100) of sorted values, interpolated linearly between neighbours;
    values must not be empty. */
double percentile (const std::vector<double>& sortedValues, double p);
} // namespace corvane::review
