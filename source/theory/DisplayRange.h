#pragma once

#include <array>

namespace corvane
{
/** How much of the pitch range around the root the plot shows. Numbered as the
    "Display Range" choice. */
enum class DisplayRange
{
    twoOctaves = 0,
    oneFullOctave = 1,
    twoHalfOctaves = 2
};

/** The range the plot starts with. */
inline constexpr DisplayRange defaultDisplayRange = DisplayRange::twoOctaves;

inline constexpr std::array<DisplayRange, 3> allDisplayRanges { DisplayRange::twoOctaves, DisplayRange::oneFullOctave,
                                                                DisplayRange::twoHalfOctaves };

inline constexpr std::array<const char*, 3> displayRangeNames { "Two Octaves", "One Full Octave", "Two Half Octaves" };

/** The top and bottom of the plot in octaves relative to the root, positive above it. */
struct DisplaySpan
{
    float top;
    float bottom;
};

/** The span of a display range; a value that is not a range reads as two octaves. */
DisplaySpan displaySpan (DisplayRange range) noexcept;
} // namespace corvane
