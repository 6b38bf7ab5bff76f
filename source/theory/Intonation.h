#pragma once

#include <cmath>

namespace corvane
{
/** The deviation within which a note counts as sung in tune, in cents either way. */
inline constexpr float inTuneWindowCents = 15.0f;

/** Whether a deviation lies strictly within the in-tune window: the rule by which the plot
    lights a row, the readout colours its deviation and a take's review counts its frames. */
inline bool isInTune (float cents, float windowCents = inTuneWindowCents) noexcept
{
    return std::fabs (cents) < windowCents;
}
} // namespace corvane
