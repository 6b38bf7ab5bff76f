#include "presentation/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    /** The start of a span of the given length along one axis of the work area. */
    int placeAlong (int start, int length, int areaStart, int areaLength) noexcept
    {
        // Returning here also keeps the clamp's upper bound from falling below its lower one,
        // which std::clamp does not allow.
        if (length >= areaLength)
            return areaStart;
        return std::clamp (start, areaStart, areaStart + areaLength - length);
    }

    /** The largest scale, in whole hundredths, at which a length fits into the room. */
    double hundredthsFitting (int length, int room) noexcept
    {
        if (length <= 0)
            return 1.0;
        // Rounds down so the scaled length never exceeds the room: 1000 into 777 gives 0.77, not
        // 0.78. A frame larger than the work area makes this negative, which scaleToFit lifts to
        // its minimum.
        return std::floor (100.0 * static_cast<double> (room) / static_cast<double> (length)) / 100.0;
    }
} // namespace

ScreenArea placeInWorkArea (ScreenArea window, ScreenArea workArea) noexcept
{
    window.x = placeAlong (window.x, window.width, workArea.x, workArea.width);
    window.y = placeAlong (window.y, window.height, workArea.y, workArea.height);
    return window;
}

double scaleToFit (ScreenSize content, ScreenSize frame, ScreenSize workArea) noexcept
{
    const auto scale = std::min ({ 1.0, hundredthsFitting (content.width, workArea.width - frame.width),
                                   hundredthsFitting (content.height, workArea.height - frame.height) });
    return std::max (scale, smallestFitScale);
}

namespace
{
    /** Whether a length, scaled and rounded, scales back to itself. */
    bool roundTrips (int length, double scale) noexcept
    {
        const auto scaled = std::round (static_cast<double> (length) * scale);
        return static_cast<int> (std::round (scaled / scale)) == length;
    }
} // namespace

double scaleToFitInWholePixels (ScreenSize content, ScreenSize frame, ScreenSize workArea) noexcept
{
    const auto fit = scaleToFit (content, frame, workArea);
    const auto smallest = static_cast<int> (std::round (smallestFitScale * 100.0));
    for (auto hundredths = static_cast<int> (std::round (fit * 100.0)); hundredths >= smallest; --hundredths)
    {
        const auto scale = hundredths / 100.0;
        if (roundTrips (content.width, scale) && roundTrips (content.height, scale))
            return scale;
    }
    return fit;
}

WindowPositions::Remembered* WindowPositions::find (ScreenSize content) noexcept
{
    const auto found = std::find_if (remembered.begin(), remembered.end(),
                                     [content] (const Remembered& r) { return r.content == content; });
    return found != remembered.end() ? &*found : nullptr;
}

ScreenArea WindowPositions::contentResized (ScreenSize from, ScreenSize to, ScreenArea window, ScreenArea workArea)
{
    if (auto* previous = find (from))
        *previous = { from, window.x, window.y };
    else
        remembered.push_back ({ from, window.x, window.y });

    // Looked up only after the push_back above, which may reallocate the vector and invalidate
    // pointers from find.
    if (const auto* earlier = find (to))
    {
        window.x = earlier->x;
        window.y = earlier->y;
    }
    return placeInWorkArea (window, workArea);
}
} // namespace corvane
