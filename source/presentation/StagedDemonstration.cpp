#include "presentation/StagedDemonstration.h"

#include "analysis/FrameMeasurements.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    constexpr float equalMajorThird = 1.2599211f;

    // Smoothstep: eases a glide in and out.
    float smoothStep (float h) noexcept
    {
        return h * h * (3.0f - 2.0f * h);
    }

    /** The voice's pitch in semitones above the root over the span, u from 0 (oldest) to 1:
        steady, down a fourth, back, then up a major third. */
    float semitoneOffset (float u) noexcept
    {
        if (u < 0.14f)
            return 0.0f;
        if (u < 0.30f)
            return -5.0f * smoothStep ((u - 0.14f) / 0.16f);
        if (u < 0.44f)
            return -5.0f;
        if (u < 0.57f)
            return -5.0f + 5.0f * smoothStep ((u - 0.44f) / 0.13f);
        if (u < 0.67f)
            return 0.0f;
        if (u < 0.78f)
            return 4.0f * smoothStep ((u - 0.67f) / 0.11f);
        return 4.0f;
    }

    /** A singer's natural wobble in cents, settling over the last 5 % so the newest note is in
        tune. */
    float wobbleCents (float u) noexcept
    {
        const auto settle = smoothStep (std::min ((1.0f - u) / 0.05f, 1.0f));
        return (3.0f * std::sin (33.300884f * u + 0.7f) + 1.5f * std::sin (82.30973f * u + 2.9f)) * settle;
    }
} // namespace

PitchReading stagedReading (int rootNote, TuningSystem tuning, Scale scale) noexcept
{
    PitchReading reading;
    reading.rootNote = rootNote;
    reading.tuningSystem = tuning;
    reading.scale = scale;
    const auto ratio = tuning == TuningSystem::just ? 1.25f : equalMajorThird;
    reading.frequencyHz = rootFrequency (rootNote) * ratio;
    reading.nearestNote = NearestNote { rootNote + 4, 0.0f, 4 };
    return reading;
}

PitchHistory stagedHistory (int rootNote, double sampleRate, float seconds) noexcept
{
    PitchHistory history;
    const auto f0 = rootFrequency (rootNote);
    const auto period = sampleRate > 0.0 ? frameLength / sampleRate : 0.0;
    if (! (f0 > 0.0f && period > 0.0))
        return history;

    const auto n = static_cast<int> (
        std::min (std::ceil (static_cast<double> (seconds) / period), static_cast<double> (PitchHistory::capacity)));
    if (n < 2)
        return history;

    for (int k = 0; k < n; ++k)
    {
        const auto u = static_cast<float> (k) / static_cast<float> (n - 1);
        history.append (f0 * std::exp2 ((wobbleCents (u) / 100.0f + semitoneOffset (u)) / 12.0f));
    }
    return history;
}
} // namespace corvane
