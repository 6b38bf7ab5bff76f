#include "presentation/WindowPlacement.h"

#include <gtest/gtest.h>

using corvane::ScreenArea;

TEST (WindowPlacement, KeepsTheTopLeftCornerInsideTheWorkArea)
{
    const ScreenArea laptop { 0, 0, 1280, 800 };
    const ScreenArea panelled { 0, 32, 1920, 1168 }; // a panel along the top
    const ScreenArea leftOfMain { -1280, 0, 1280, 1024 };
    const ScreenArea normal { 0, 0, 902, 588 }, big { 0, 0, 1402, 968 };
    const auto at = [] (ScreenArea window, int x, int y) { return ScreenArea { x, y, window.width, window.height }; };

    struct Case
    {
        const char* what;
        ScreenArea window, workArea, placed;
    };
    const Case cases[] = {
        { "inside: left alone", at (normal, 189, 106), laptop, at (normal, 189, 106) },
        { "touching every edge of an exact fit", at (normal, 0, 0), { 0, 0, 902, 588 }, at (normal, 0, 0) },
        { "off the right: moved left to fit", at (normal, 600, 100), laptop, at (normal, 378, 100) },
        { "off the bottom: moved up to fit", at (normal, 100, 500), laptop, at (normal, 100, 212) },
        { "above the top: moved down", at (normal, 100, -40), laptop, at (normal, 100, 0) },
        { "left of the screen: moved right", at (normal, -300, 100), laptop, at (normal, 0, 100) },
        { "under a panel: moved below it", at (normal, 100, 10), panelled, at (normal, 100, 32) },
        { "big, centred on a small screen: to the top left", at (big, -61, -84), laptop, at (big, 0, 0) },
        { "big, grown from a centred normal window", at (big, 189, 106), laptop, at (big, 0, 0) },
        { "big on a big screen: moved only as far as needed", at (big, 509, 306), panelled, at (big, 509, 232) },
        { "taller only: only the top pinned", at (big, 10, 50), { 0, 0, 1600, 900 }, at (big, 10, 0) },
        { "wider only: only the left pinned", at (big, 50, 10), { 0, 0, 1300, 1200 }, at (big, 0, 10) },
        { "on a screen left of the main one", at (big, -1400, 20), leftOfMain, at (big, -1280, 20) },
    };
    for (const auto& c : cases)
    {
        const auto placed = corvane::placeInWorkArea (c.window, c.workArea);
        EXPECT_EQ (placed, c.placed) << c.what << ": placed at " << placed.x << ", " << placed.y << " " << placed.width
                                     << "x" << placed.height;
    }
}
