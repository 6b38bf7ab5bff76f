#include "review/TrackGeometry.h"

#include "analysis/HighestNote.h"
#include "analysis/PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace corvane::review
{
namespace
{
    /** The frame must hold the longest period searched at least this many times over, with room
        to spare, so that even the lowest note's dip is measured over more than a period of pairs. */
    constexpr double framePeriods = 2.5;

    int powerOfTwoAtLeast (double value) noexcept
    {
        int size = 64;
        while (size < value)
            size *= 2;
        return size;
    }
} // namespace

TrackGeometry TrackGeometry::at (double sampleRate, int highestNote) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || sampleRate > 1.0e6)
        return {};

    TrackGeometry geometry;
    geometry.sampleRate = sampleRate;
    const auto longestPeriod = sampleRate / PitchDetector::lowestAcceptedHz;
    geometry.frameLength = powerOfTwoAtLeast (framePeriods * longestPeriod);
    geometry.hop = geometry.frameLength / 4;

    geometry.lowestHz = PitchDetector::lowestAcceptedHz;
    geometry.highestHz = PitchDetector::highestAcceptedHzFor (highestNoteCarried (highestNote, sampleRate));
    geometry.shortestLag = std::max (2, static_cast<int> (std::floor (sampleRate / geometry.highestHz)));
    geometry.longestLag = static_cast<int> (std::ceil (longestPeriod));
    return geometry;
}
} // namespace corvane::review
