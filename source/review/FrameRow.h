#pragma once

#include "analysis/FrameMeasurements.h"
#include "analysis/PitchReading.h"

#include <optional>

namespace corvane::review
{
/** One analysed frame of a take: the frequency and nearest note the settings chose (the
    detector's own or the smoothed reading, as the plug-in shows it), and the frame's level. */
struct FrameRow
{
    std::optional<float> frequencyHz;
    std::optional<NearestNote> nearest;
    InputLevel level = InputLevel::silent;
    float peak = 0.0f;
    float rms = 0.0f;
    bool clipping = false;
};

/** Whether a frame was loud enough to analyse and yet had no pitch: noise, several notes at
    once, or a note outside the detector's range. */
inline bool isLoudWithoutPitch (const FrameRow& row) noexcept
{
    return row.level == InputLevel::loudEnough && ! row.frequencyHz.has_value();
}
} // namespace corvane::review
