#pragma once

#include "review/NoteEvents.h"

#include <cstddef>
#include <vector>

namespace corvane::review
{
/** How many notes of a take the review marks as needing the most work: few enough that a
    singer knows where to start. */
inline constexpr std::size_t notesMarkedAtMost = 3;

/** A note in tune for at least this share of its time (in percent) is never marked. */
inline constexpr double markedBelowInTunePercent = 50.0;

/** The notes of a take that most need work, as indices into notes in order of time: of the
    notes in tune for less than markedBelowInTunePercent of their frames, the notesMarkedAtMost
    with the smallest in-tune share; between two with the same share, the one further off (the
    larger median deviation either way), then the earlier. A note without frames that count is
    never marked. */
std::vector<std::size_t> notesNeedingWork (const std::vector<NoteEvent>& notes);
} // namespace corvane::review
