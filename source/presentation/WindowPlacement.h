#pragma once

#include <vector>

/** Where the standalone app puts its window on the screen, and at what scale it shows the
    editor there. Pure. [any thread] */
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

/** A width and a height, in logical pixels. */
struct ScreenSize
{
    int width = 0;
    int height = 0;

    bool operator== (const ScreenSize&) const noexcept = default;
};

/** The window moved so that its top-left corner, where the title bar meets the column of
    controls, lies inside the work area. Along each axis, a window that fits is moved only as
    far as it takes to lie wholly inside; one longer than the work area starts at the work
    area's left or top edge, so that what does not fit hangs off the right or the bottom,
    where the plot is. The size never changes. */
ScreenArea placeInWorkArea (ScreenArea window, ScreenArea workArea) noexcept;

/** The smallest scale scaleToFit gives, however small the work area: below it the controls
    could no longer be read or hit. */
inline constexpr double smallestFitScale = 0.25;

/** The scale at which content of the given size, inside a frame that does not scale (the
    title bar and the window's edges), fits the work area whole: 1 where it fits as it is (it
    is never enlarged), else the largest whole hundredth at which it fits, so that the
    content, rounded up to whole pixels, still fits; never below smallestFitScale. */
double scaleToFit (ScreenSize content, ScreenSize frame, ScreenSize workArea) noexcept;

/** scaleToFit for content that someone else rounds to whole pixels and scales back: the
    largest hundredth, at most scaleToFit's, at which both sides of the content, scaled and
    rounded to whole pixels, give the content's own size when divided by the scale and
    rounded again. A host that sizes its window in whole pixels and hands that size back to a
    scaled editor then leaves the editor at its own size. */
double scaleToFitInWholePixels (ScreenSize content, ScreenSize frame, ScreenSize workArea) noexcept;

/** Where the window has stood at each size of its content, so that it can go back there:
    going Big and back to Normal returns the window to where it was before it grew, wherever
    the Big window had to stand to fit the screen. */
class WindowPositions
{
public:
    /** The content changed size, and the window with it, which still stands where it stood at
        the size it had before (a window grows and shrinks from its top-left corner). Returns
        where the window, of the size given, now goes: where it last stood at the content's new
        size if it has had that size before, else where it stands; in either case moved into
        the work area by placeInWorkArea. */
    ScreenArea contentResized (ScreenSize from, ScreenSize to, ScreenArea window, ScreenArea workArea);

private:
    struct Remembered
    {
        ScreenSize content;
        int x = 0, y = 0;
    };
    std::vector<Remembered> remembered; // one entry per size of the content; there are two

    Remembered* find (ScreenSize content) noexcept;
};
} // namespace corvane
