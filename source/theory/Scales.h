#pragma once

#include <array>

namespace corvane
{
/** The scales a pitch is related to. Numbered as the "Scale" choice parameter. */
enum class Scale
{
    chromatic = 0,
    major,
    minor,
    harmonicMinor,
    melodicMinor,
    majorPentatonic,
    minorPentatonic,
    blues,
    dorian,
    phrygian,
    lydian,
    mixolydian,
    locrian,
    wholeTone,
    augmented,
    diminishedHalfWhole,
    diminishedWholeHalf,
    hungarianMinor,
    neapolitanMinor,
    neapolitanMajor,
    enigmatic,
    persian,
    doubleHarmonicMajor,
    altered,
    bebopMajor,
    bebopDominant
};

inline constexpr int numScales = 26;

/** The scale a new instance, a take without settings and the tools start with. */
inline constexpr Scale defaultScale = Scale::major;

/** Every scale, indexed by its choice index. */
inline constexpr std::array<Scale, numScales> allScales { Scale::chromatic,
                                                          Scale::major,
                                                          Scale::minor,
                                                          Scale::harmonicMinor,
                                                          Scale::melodicMinor,
                                                          Scale::majorPentatonic,
                                                          Scale::minorPentatonic,
                                                          Scale::blues,
                                                          Scale::dorian,
                                                          Scale::phrygian,
                                                          Scale::lydian,
                                                          Scale::mixolydian,
                                                          Scale::locrian,
                                                          Scale::wholeTone,
                                                          Scale::augmented,
                                                          Scale::diminishedHalfWhole,
                                                          Scale::diminishedWholeHalf,
                                                          Scale::hungarianMinor,
                                                          Scale::neapolitanMinor,
                                                          Scale::neapolitanMajor,
                                                          Scale::enigmatic,
                                                          Scale::persian,
                                                          Scale::doubleHarmonicMajor,
                                                          Scale::altered,
                                                          Scale::bebopMajor,
                                                          Scale::bebopDominant };

/** The choice labels of the scales, indexed by choice index. */
inline constexpr std::array<const char*, numScales> scaleNames { "Chromatic",
                                                                 "Major",
                                                                 "Minor",
                                                                 "Harmonic Minor",
                                                                 "Melodic Minor",
                                                                 "Major Pentatonic",
                                                                 "Minor Pentatonic",
                                                                 "Blues",
                                                                 "Dorian",
                                                                 "Phrygian",
                                                                 "Lydian",
                                                                 "Mixolydian",
                                                                 "Locrian",
                                                                 "Whole Tone",
                                                                 "Augmented",
                                                                 "Diminished (Half-Whole)",
                                                                 "Diminished (Whole-Half)",
                                                                 "Hungarian Minor",
                                                                 "Neapolitan Minor",
                                                                 "Neapolitan Major",
                                                                 "Enigmatic",
                                                                 "Persian",
                                                                 "Double Harmonic Major",
                                                                 "Altered",
                                                                 "Bebop Major",
                                                                 "Bebop Dominant" };

using SemitoneSet = std::array<bool, 12>;
using DegreeRow = std::array<int, 12>;

/** Entry s is true when semitone s above the root belongs to the scale. Values that are not
    a scale count as chromatic (all true). Any thread, no allocation. */
SemitoneSet semitonesInScale (Scale scale) noexcept;

/** Whether n semitones above the root (any sign) belong to the scale. */
bool isInScale (Scale scale, int n) noexcept;

/** The degree number 1..7 of each member semitone, 0 for none. The chromatic scale, and
    values that are not a scale, number no degrees. */
DegreeRow degreeNumbers (Scale scale) noexcept;

/** The plot label of the step n semitones above the root (any sign; octaves do not matter). */
const char* scaleDegreeLabel (Scale scale, int n) noexcept;
} // namespace corvane
