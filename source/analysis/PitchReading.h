#pragma once

#include "theory/Intonation.h"
#include "theory/NearestNote.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"

#include <array>
#include <optional>
#include <type_traits>

namespace corvane
{
/** What one analysed frame found, as published for the editor and the plot. */
struct PitchReading
{
    float peak = 0.0f;                // largest |sample| of the frame's newest 512 samples
    float rms = 0.0f;                 // RMS of the same samples
    bool clipping = false;            // peak at or above the clipping threshold
    std::optional<float> frequencyHz; // smoothed frequency; empty when the frame had no pitch
    TuningSystem tuningSystem = defaultTuningSystem;
    Scale scale = defaultScale;
    std::optional<NearestNote> nearestNote; // empty without pitch or outside MIDI 0..127
    int rootNote = defaultRootNote;         // the latched root this frame was related to
};

/** Whether the reading has a nearest note within inTuneCents of it (strictly): the plot lights
    that note's row and the note readout shows the deviation in the accent colour. */
inline bool isInTune (const PitchReading& reading, float inTuneCents) noexcept
{
    return reading.nearestNote.has_value() && isInTune (reading.nearestNote->cents, inTuneCents);
}

/** The last frames' smoothed frequencies, as a ring; 0 marks a frame without pitch. */
struct PitchHistory
{
    static constexpr int capacity = 1024;

    std::array<float, capacity> frequencies {};
    int writeIndex = 0; // the slot the next frame goes to; the newest is at writeIndex - 1
    int count = 0;      // valid entries, stops growing at capacity

    /** Appends one frame's entry, overwriting the oldest once the ring is full. */
    void append (float frequency) noexcept
    {
        frequencies[static_cast<size_t> (writeIndex)] = frequency;
        writeIndex = (writeIndex + 1) % capacity;
        if (count < capacity)
            ++count;
    }

    /** The entry written framesOld frames before the newest (0 is the newest), wrapping
        around the ring; valid for framesOld below count. */
    float framesAgo (int framesOld) const noexcept
    {
        const auto index = ((writeIndex - 1 - framesOld) % capacity + capacity) % capacity;
        return frequencies[static_cast<size_t> (index)];
    }
};

static_assert (std::is_trivially_copyable_v<PitchReading>);
static_assert (std::is_trivially_copyable_v<PitchHistory>);
static_assert (sizeof (PitchHistory) == 4104);
} // namespace corvane
