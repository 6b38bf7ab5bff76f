#pragma once

#include "review/FrameRow.h"

#include <vector>

namespace corvane::review
{
/** When the rows of a track lie in a take: row i covers [startOf (i), startOf (i + 1)) seconds
    and describes the audio around centreOf (i). */
struct RowClock
{
    double secondsPerRow = 0.0;
    double originSeconds = 0.0; // where row 0 begins

    double startOf (double row) const noexcept { return originSeconds + row * secondsPerRow; }
    double centreOf (double row) const noexcept { return startOf (row + 0.5); }
    double secondsOf (double rows) const noexcept { return rows * secondsPerRow; }

    /** The plug-in's frames: consecutive, each row covering its own frame's samples. */
    static RowClock ofFrames (double sampleRate) noexcept;
};

/** The loudness of a take in short blocks, the mean square of each, so that a dip between two
    notes is found to within a few milliseconds. Block j covers [j, j + 1) * secondsPerBlock. */
struct LevelEnvelope
{
    double secondsPerBlock = 0.0;
    std::vector<float> meanSquares;
};

/** A take's pitch over time, the rows its figures, notes and picture are made from, with when
    each row lies. The review's own track also has each step's confidence and the level envelope;
    the plug-in's frames have neither (both empty). */
struct PitchTrack
{
    std::vector<FrameRow> rows;
    RowClock clock;
    std::vector<float> confidence; // per row, 0..1: how periodic its audio is
    LevelEnvelope envelope;
};
} // namespace corvane::review
