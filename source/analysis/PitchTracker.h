#pragma once

#include "analysis/FrameMeasurements.h"
#include "analysis/MusicalSettings.h"
#include "analysis/PitchReading.h"
#include "theory/NearestNote.h"

#include <optional>

namespace corvane
{
/** Turns the detector's per-frame results into readings: smooths the frequency with a one-pole
    low-pass of 0.2 s, relates it to the nearest scale step and keeps the history ring. The
    same code runs in the plug-in and in the offline analysis tool. Allocates nothing.
    [analysis thread] */
class PitchTracker final
{
public:
    static constexpr double smoothingTimeConstantSeconds = 0.2;

    /** The inputs of one frame. */
    struct Frame : MusicalSettings
    {
        std::optional<float> detectedHz;
        LevelMeasurement level;
        double sampleRate = 0.0;
    };

    /** Tracks one frame: updates the smoothing state, appends to the history and returns the
        frame's reading. */
    PitchReading track (const Frame& frame) noexcept;

    /** The history ring as it stands after the last tracked frame. */
    const PitchHistory& history() const noexcept { return ring; }

    /** The weight of a new frame in the smoothing at a sample rate (1 when none is known). */
    static float smoothingWeight (double sampleRate) noexcept;

private:
    float smoothedHz = 0.0f;
    bool hasSmoothed = false;
    PitchHistory ring;

    std::optional<float> smooth (std::optional<float> detectedHz, double sampleRate) noexcept;
};
} // namespace corvane
