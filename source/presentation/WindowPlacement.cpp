#include "presentation/WindowPlacement.h"

#include <algorithm>

namespace corvane
{
namespace
{
    /** The start of a span of the given length along one axis of the work area. */
    int placeAlong (int start, int length, int areaStart, int areaLength) noexcept
    {
        if (length >= areaLength)
            return areaStart;
        return std::clamp (start, areaStart, areaStart + areaLength - length);
    }
} // namespace

ScreenArea placeInWorkArea (ScreenArea window, ScreenArea workArea) noexcept
{
    window.x = placeAlong (window.x, window.width, workArea.x, workArea.width);
    window.y = placeAlong (window.y, window.height, workArea.y, workArea.height);
    return window;
}
} // namespace corvane
