#pragma once

#include "analysis/PitchReading.h"

namespace corvane
{
/** What the unattended screenshot shows instead of live analysis: a made-up voice around the
    root that settles, in tune, a major third above it. The history is written for the plot's
    wash, the reading for its marker and lit row. Pure and allocation-free. [any thread] */

/** The staged reading: a major third above the root, exactly in tune in either tuning. */
PitchReading stagedReading (int rootNote, TuningSystem tuning, Scale scale) noexcept;

/** The staged history: `seconds` of the voice at one entry per analysis frame (2048 samples at
    the sample rate), steady on the root, down a fourth, back, then up a major third, with a
    singer's small wobble that settles at the end. Empty when the rate or root give no frame
    period or frequency, or when fewer than two entries would fit. */
PitchHistory stagedHistory (int rootNote, double sampleRate, float seconds) noexcept;
} // namespace corvane
