#pragma once

#include "review/FrameRow.h"

#include <vector>

namespace corvane::review
{
/** The shortest stretch of the plug-in's frames, loud and without a pitch, that counts: two
    frames at 44.1 and 48 kHz, as long as a note most players would notice missing. */
inline constexpr double shortestUnpitchedStretch = 0.08;

/** The seconds of a take that were loud enough to analyse and yet had no pitch in the plug-in's
    frames, counted over the stretches of such frames that last at least
    shortestUnpitchedStretch: where a note could have been played and none was found, as with
    noise, several notes at once or a note above the detector's range. A shorter stretch is
    where a note starts or ends part of the way into a frame, and is left out. 0 without a rate. */
double loudWithoutPitchSeconds (const std::vector<FrameRow>& rows, double sampleRate);
} // namespace corvane::review
