#pragma once

#include "melody/WrittenMelody.h"
#include "review/AnalysisSettings.h"

#include <vector>

namespace corvane::melody
{
/** The longest stretch of a melody sounded to sing along with: enough for any piece a take is
    sung from, and a bound on what is rendered at once. */
inline constexpr double longestMelodyToneSeconds = 15.0 * 60.0;

/** The level of the tone the melody is sounded in, in full scale: soft beside a voice. */
inline constexpr float melodyToneLevel = 0.2f;

/** A melody sounded in a soft tone (a sine with a little of its octave, each note faded in and
    out) at the pitches of the settings' yardstick, the reference pitch and tuning the take is
    judged in, from the melody's start, at most longestMelodyToneSeconds of it. Mono. */
std::vector<float> melodyTone (const WrittenMelody& melody, const review::AnalysisSettings& settings,
                               double sampleRate);
} // namespace corvane::melody
