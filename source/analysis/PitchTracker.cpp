#include "analysis/PitchTracker.h"

#include <cmath>
#include <limits>

namespace corvane
{
float PitchTracker::smoothingWeight (double sampleRate) noexcept
{
    const auto frameSeconds = sampleRate > 0.0 ? frameLength / sampleRate : 0.0;
    if (! (frameSeconds > 0.0))
        return 1.0f;
    return static_cast<float> (1.0 - std::exp (-frameSeconds / smoothingTimeConstantSeconds));
}

std::optional<float> PitchTracker::smooth (std::optional<float> detectedHz, double sampleRate) noexcept
{
    if (! detectedHz.has_value())
    {
        // The next pitch starts afresh rather than gliding in from the last one.
        smoothedHz = 0.0f;
        hasSmoothed = false;
        return std::nullopt;
    }

    if (hasSmoothed)
    {
        const auto alpha = smoothingWeight (sampleRate);
        smoothedHz = *detectedHz * alpha + (1.0f - alpha) * smoothedHz;
    }
    else
    {
        smoothedHz = *detectedHz;
        hasSmoothed = true;
    }
    return smoothedHz;
}

PitchReading PitchTracker::track (const Frame& frame) noexcept
{
    PitchReading reading;
    reading.peak = frame.level.peak;
    reading.rms = frame.level.rms;
    reading.clipping = frame.level.peak >= clippingThreshold;
    reading.tuningSystem = frame.tuningSystem;
    reading.scale = frame.scale;
    reading.rootNote = frame.rootNote;
    reading.frequencyHz = smooth (frame.detectedHz, frame.sampleRate);

    if (reading.frequencyHz.has_value())
        reading.nearestNote = nearestScaleStep (*reading.frequencyHz, frame.rootNote, frame.tuningSystem, frame.scale,
                                                frame.yardstick);

    ring.append (reading.frequencyHz.value_or (0.0f));
    return reading;
}
} // namespace corvane
