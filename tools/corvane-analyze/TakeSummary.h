#pragma once

#include "StreamAnalyser.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::analyze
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

/** The per-note figures of a take, ordered by MIDI note, followed by the whole take's. */
std::vector<NoteFigures> summarise (const std::vector<FrameRow>& rows);

/** The p-th percentile (0..100) of sorted values, interpolated linearly between neighbours;
    values must not be empty. */
double percentile (const std::vector<double>& sortedValues, double p);

/** The header of the summary rows. */
inline constexpr const char* summaryCsvHeader =
    "file,note,midi_note,degree,frames,seconds,median_cents,mean_cents,spread_cents,in_tune_percent";

/** Writes the summary rows of one take: the note named with the spelling, the degree as the
    plug-in's plot labels that step for the scale. */
void writeSummaryRows (std::ostream& out, const std::string& file, const std::vector<NoteFigures>& figures,
                       double sampleRate, NoteSpelling spelling, Scale scale);
} // namespace corvane::analyze
