#pragma once

/** Where the standalone app puts its window on the screen. Pure. [any thread] */
namespace corvane
{
/** A rectangle on the screen, in logical pixels. */
struct ScreenArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator== (const ScreenArea&) const noexcept = default;
};

/** The window moved so that its top-left corner, where the title bar meets the column of
    controls, lies inside the work area. Along each axis, a window that fits is moved only as
    far as it takes to lie wholly inside; one longer than the work area starts at the work
    area's left or top edge, so that what does not fit hangs off the right or the bottom,
    where the plot is. The size never changes. */
ScreenArea placeInWorkArea (ScreenArea window, ScreenArea workArea) noexcept;
} // namespace corvane
