/*
 * Maps a display range to the plot's edges in octaves; twoOctaves shares the final return with
 * values outside the enumeration.
 */
#include "theory/DisplayRange.h"

namespace corvane
{
DisplaySpan displaySpan (DisplayRange range) noexcept
{
    switch (range)
    {
        case DisplayRange::oneFullOctave:
            return { 1.0f, 0.0f };
        case DisplayRange::twoHalfOctaves:
            return { 7.0f / 12.0f, -7.0f / 12.0f };
        case DisplayRange::twoOctaves:
            break;
    }
    return { 1.0f, -1.0f };
}
} // namespace corvane
