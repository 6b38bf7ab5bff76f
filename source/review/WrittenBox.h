#pragma once

#include <optional>

namespace corvane::review
{
/** How a written note was sung, as a take's picture colours its box. */
enum class BoxVerdict
{
    inTune,
    offPitch, // sharp or flat, still the note
    wrongNote,
    missed
};

/** A written note drawn behind a take's pitch: where the take should have sung it, the pitch
    written (in the yardstick of the review), how it was sung and the cents it is labelled with
    (none for a note missed). */
struct WrittenBox
{
    double startSeconds = 0.0;
    double lengthSeconds = 0.0;
    float frequencyHz = 0.0f;
    BoxVerdict verdict = BoxVerdict::missed;
    std::optional<double> cents = {}; // the label: from the written pitch, or a wrong note's from its own
};
} // namespace corvane::review
