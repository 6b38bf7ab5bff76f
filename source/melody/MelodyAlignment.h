#pragma once

#include <optional>
#include <vector>

namespace corvane::melody
{
/** A note reduced to what matching needs: where it starts and its pitch, in cents on one scale
    for written and sung notes alike (1200 * log2 of its frequency in Hz). */
struct TimedPitch
{
    double startSeconds = 0.0;
    double cents = 0.0;
};

/** Where the melody's time lies in the take: written time t is sung at shift + tempo * t (a
    tempo of 1.1 is sung 10 % slower than written). */
struct TimeMap
{
    double shiftSeconds = 0.0;
    double tempo = 1.0;

    double sungAt (double writtenSeconds) const noexcept { return shiftSeconds + tempo * writtenSeconds; }
};

/** How a take was matched to a melody: the time map, and for each written note the index of the
    sung note matched to it, or -1 where none was. */
struct Alignment
{
    TimeMap map;
    std::vector<int> sungFor;
};

/** The rules of matching, in seconds and cents. */
namespace matchRules
{
    /** The tempi a take may be sung at, as a share of the written one: drifting by up to a fifth
        either way. */
    inline constexpr double slowestTempo = 1.22;
    inline constexpr double fastestTempo = 0.78;

    /** What a sung note without a written one costs, and a written note without a sung one. */
    inline constexpr double extraCost = 1.0;
    inline constexpr double missedCost = 1.0;

    /** A sung note's pitch costs nothing within this many cents of the written one... */
    inline constexpr double sameNoteCents = 50.0;
    /** ...then a little per cent up to a semitone away (a wrong note, still the one meant)... */
    inline constexpr double pitchCostPerCent = 0.005;
    /** ...and a note further than this is never the one written. */
    inline constexpr double farthestCents = 350.0;

    /** Each second a sung onset lies from where the time map expects it costs this much. */
    inline constexpr double timingCostPerSecond = 4.0;

    /** The notes of the take that may match a written note: those starting within this many
        seconds of where it is expected, on the first pass and on the passes after it, once the
        time map has followed the take's tempo. */
    inline constexpr double firstSearchSeconds = 3.0;
    inline constexpr double laterSearchSeconds = 1.0;

    /** How far either side, in written notes, the take's drift from the time map is read
        around each note on the later passes. */
    inline constexpr int driftReach = 5;

    /** Onsets further than this from the fitted time map are not used to fit it. */
    inline constexpr double fitOutlierSeconds = 0.2;
} // namespace matchRules

/** Matches the notes of a take to the notes of a melody, both in order of time: finds the time
    map under which the most sung notes land on written notes of their pitch (the shift given,
    when one is), then the matching, by dynamic programming over both sequences, of least cost
    in pitch and time, with written notes left out and notes added where that costs less; the
    time map is then fitted to the matched notes, and the matching made again with the take's
    drift from it followed. */
Alignment alignToMelody (const std::vector<TimedPitch>& written, const std::vector<TimedPitch>& sung,
                         std::optional<double> givenShiftSeconds = std::nullopt);
} // namespace corvane::melody
