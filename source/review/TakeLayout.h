#pragma once

#include "review/AnalysisSettings.h"
#include "review/FrameRow.h"

#include "theory/Scales.h"

#include <string>
#include <vector>

namespace corvane::review
{
/** The geometry of a picture of a whole take: its size, and the scale steps it spans. A take is
    drawn as rows of at most takePageSeconds, one under the other, each takePictureHeight high
    (the plot and its time axis), under a title line of takeTitleHeight. */
inline constexpr int takePictureHeight = 560;
inline constexpr int takeTitleHeight = 30;
inline constexpr double takePageSeconds = 120.0;
inline constexpr int takeAxisHeight = 30; // the time axis under the plot, at least (more for larger labels)
inline constexpr double takePixelsPerSecond = 100.0;
inline constexpr int narrowestTakePicture = 900;
inline constexpr int widestTakePicture = 16000;

/** About 100 pixels a second, within 900..16000. */
int takePictureWidth (double seconds) noexcept;

/** The rows a take of this length is drawn as: one per takePageSeconds begun, at least one. */
int takePageCount (double seconds) noexcept;

/** The title line: the file's name, the root, the scale and the tuning the take was read in. */
std::string takePictureTitle (const std::string& fileName, const AnalysisSettings& settings);

/** A note's deviation as its label on the picture: whole cents with their sign ("+12",
    "-30", "0"). */
std::string centsLabel (double cents);

/** The steps of the scale, in semitones above the root, that the picture spans: from the
    lowest to the highest nearest note of any frame with a pitch, widened step by step (above,
    then below, in turn) to at least an octave; the octave above the root for a take without
    a pitch. */
struct StepSpan
{
    int lowest = 0;
    int highest = 12;
};
StepSpan takeStepSpan (const std::vector<FrameRow>& rows, Scale scale) noexcept;

/** Seconds between two labels of the time axis: the shortest of 1, 2, 5, 10, 15, 30 s, 1, 2, 5
    and 10 min that leaves at least minimumPixels between labels. */
double takeAxisStep (double pixelsPerSecond, double minimumPixels = 80.0) noexcept;
} // namespace corvane::review
