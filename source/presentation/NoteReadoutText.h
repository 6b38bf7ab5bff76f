#pragma once

#include <string>

/** The texts of the note readout: the nearest note, named as the note spelling says (see
    theory/NoteNames.h), and its deviation in whole cents. Pure; UTF-8. [any thread] */
namespace corvane
{
/** Shown in place of a note when there is no pitch: an en dash. */
inline constexpr auto noPitchText = "\xe2\x80\x93";

/** Deviations are shown up to this many cents either way. The nearest step of a scale is never
    more than half an octave away (every scale holds the root in each octave), so the clamp
    only guards the table of texts. */
inline constexpr int largestShownCents = 1200;

/** The whole number of cents a finite deviation is shown as: rounded half away from zero,
    clamped to largestShownCents either way. */
int shownCents (float cents) noexcept;

/** A deviation as shown: "+3 ¢" sharp, "−3 ¢" flat (with U+2212, the minus sign), "0 ¢". */
std::string deviationText (int cents);
} // namespace corvane
