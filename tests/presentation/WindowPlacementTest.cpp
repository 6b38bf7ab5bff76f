#include "presentation/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

using corvane::ScreenArea;

TEST (WindowPlacement, KeepsTheTopLeftCornerInsideTheWorkArea)
{
    const ScreenArea laptop { 0, 0, 1280, 800 };
    const ScreenArea panelled { 0, 32, 1920, 1168 }; // a panel along the top
    const ScreenArea leftOfMain { -1280, 0, 1280, 1024 };
    const ScreenArea normal { 0, 0, 902, 588 }, big { 0, 0, 1402, 968 };
    // Takes only the size from its argument and sets a new corner, so each row shows at a glance
    // that placing changes x and y but never width or height.
    const auto at = [] (ScreenArea window, int x, int y) { return ScreenArea { x, y, window.width, window.height }; };

    struct Case
    {
        const char* what;
        ScreenArea window, workArea, placed;
    };
    // Right and bottom overflow is taken off first in effect, and the top left corner wins when
    // both cannot be met. At x 600 a 902 wide window ends at 1502, so it moves to 1280 - 902 =
    // 378. On the panelled screen the bottom edge is 32 + 1168 = 1200, which puts the big window
    // at 1200 - 968 = 232. Where the window is larger than the area, that axis is pinned to the
    // area's own origin.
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

TEST (WindowPlacement, ScalesContentDownOnlyAsFarAsItTakesToFitTheWorkArea)
{
    using corvane::ScreenSize;
    const ScreenSize normal { 900, 560 }, big { 1400, 940 };
    // The frame is a fixed cost that does not scale, so it is taken off the work area before the
    // division by the content size.
    const ScreenSize titleBarAndEdges { 2, 28 };
    struct Case
    {
        const char* what;
        ScreenSize content, frame, workArea;
        double scale;
    };
    // The smaller of the two ratios decides, cut down to whole hundredths and kept between 0.25
    // and 1.0. Rounding 0.787 to the nearest hundredth would give 0.79, and 940 * 0.79 + 28 is
    // about 771, too tall for 768. With a work area smaller than the frame the ratio is negative,
    // and the lower limit still gives a usable scale.
    const Case cases[] = {
        { "big on a large screen: as it is", big, titleBarAndEdges, { 1920, 1080 }, 1.0 },
        { "normal on a laptop: as it is", normal, titleBarAndEdges, { 1366, 768 }, 1.0 },
        { "normal on a small laptop: as it is", normal, titleBarAndEdges, { 1280, 720 }, 1.0 },
        // (768 - 28) / 940 = 0.787..., and the width would allow (1366 - 2) / 1400 = 0.974...
        { "big on 1366 x 768: by its height", big, titleBarAndEdges, { 1366, 768 }, 0.78 },
        // (720 - 28) / 940 = 0.736...
        { "big on 1280 x 720: by its height", big, titleBarAndEdges, { 1280, 720 }, 0.73 },
        // (1000 - 2) / 1400 = 0.712...
        { "big on a narrow screen: by its width", big, titleBarAndEdges, { 1000, 1200 }, 0.71 },
        { "an exact fit: as it is", { 300, 200 }, { 0, 0 }, { 300, 200 }, 1.0 },
        { "exactly three quarters", { 400, 200 }, { 0, 0 }, { 300, 800 }, 0.75 },
        { "a work area smaller than any sensible scale", big, titleBarAndEdges, { 320, 240 }, 0.25 },
        { "a work area smaller than the frame", big, titleBarAndEdges, { 1, 10 }, 0.25 },
    };
    for (const auto& c : cases)
    {
        const auto scale = corvane::scaleToFit (c.content, c.frame, c.workArea);
        EXPECT_DOUBLE_EQ (scale, c.scale) << c.what;
        // At the lower limit the content may be larger than the work area, so fitting is only
        // promised above it.
        if (scale > corvane::smallestFitScale)
        {
            // The scaled content, rounded up to whole pixels, fits with its frame.
            EXPECT_LE (std::ceil (c.content.width * scale) + c.frame.width, c.workArea.width) << c.what;
            EXPECT_LE (std::ceil (c.content.height * scale) + c.frame.height, c.workArea.height) << c.what;
        }
    }
}

// A host sizes its window in whole pixels and hands that size back to the scaled editor, which
// must come out at its own size again: the scale steps down from scaleToFit's until it does.
TEST (WindowPlacement, AScaleAHostCanRoundToWholePixelsAndBack)
{
    using corvane::ScreenSize;
    const ScreenSize big { 1400, 940 };
    struct Case
    {
        const char* what;
        ScreenSize frame, workArea;
        double scale;
    };
    const Case cases[] = {
        { "fits: as it is", { 0, 0 }, { 1920, 1200 }, 1.0 },
        // 768 / 940 = 0.817: 0.81 gives 1134 x 761, which is 1400 x 939.5, rounded 940.
        { "a bare 1366 x 768 screen", { 0, 0 }, { 1366, 768 }, 0.81 },
        // 743 / 940 = 0.790: 0.79 gives 743, which is 940.5, rounded 941; 0.78 gives 733, 939.7.
        { "one that rounds badly steps down", { 0, 25 }, { 1366, 768 }, 0.78 },
        { "1280 x 720 with a title bar", { 2, 28 }, { 1280, 720 }, 0.73 },
    };
    for (const auto& c : cases)
    {
        const auto scale = corvane::scaleToFitInWholePixels (big, c.frame, c.workArea);
        EXPECT_DOUBLE_EQ (scale, c.scale) << c.what;
        EXPECT_LE (scale, corvane::scaleToFit (big, c.frame, c.workArea)) << c.what;
        for (const auto length : { big.width, big.height })
            EXPECT_EQ (std::lround (static_cast<double> (std::lround (length * scale)) / scale), length) << c.what;
    }
}

TEST (WindowPlacement, ReturningToASizeReturnsTheWindowToWhereItStoodAtThatSize)
{
    using corvane::ScreenSize;
    const ScreenSize normal { 900, 560 }, big { 1400, 940 };
    const ScreenArea laptop { 0, 0, 1366, 768 };
    // The windows as they stand on the laptop: Normal as it is, Big scaled to 0.78.
    const auto normalAt = [] (int x, int y) { return ScreenArea { x, y, 902, 588 }; };
    // At 0.78 the content is 1092 by 733.2, which rounds up to 1092 by 734; with the frame that
    // makes 1094 by 762.
    const auto bigAt = [] (int x, int y) { return ScreenArea { x, y, 1094, 762 }; };

    // One object serves the whole sequence, since each call files the window's corner under the
    // size being left and looks up the size being entered. The window passed in already has its
    // new size but still the old corner.
    corvane::WindowPositions positions;
    // Growing from the centre of the screen, the Big window moves up just far enough to fit.
    EXPECT_EQ (positions.contentResized (normal, big, bigAt (232, 90), laptop), bigAt (232, 6));
    // The first call filed (232, 90) for the normal size before moving the big window up to 768 -
    // 762 = 6, so that move does not leak into the normal place.
    EXPECT_EQ (positions.contentResized (big, normal, normalAt (232, 6), laptop), normalAt (232, 90))
        << "back where it was, not where the Big window stood";

    // Moved while Normal, and again while Big: each size returns to its own last place.
    EXPECT_EQ (positions.contentResized (normal, big, bigAt (400, 150), laptop), bigAt (232, 6))
        << "the Big window goes back to its own last place, wherever the Normal one moved";
    EXPECT_EQ (positions.contentResized (big, normal, normalAt (10, 0), laptop), normalAt (400, 150));
    // The big window was last left at (10, 0), by the call above, and that replaces its earlier
    // place (232, 6).
    EXPECT_EQ (positions.contentResized (normal, big, bigAt (400, 150), laptop), bigAt (10, 0));

    // A place remembered on a larger screen is brought into the work area of the one it is on.
    EXPECT_EQ (positions.contentResized (big, normal, normalAt (10, 0), { 0, 0, 1024, 600 }), normalAt (122, 12));
}

TEST (WindowPlacement, AFirstSizeKeepsTheWindowWhereItStandsInsideTheWorkArea)
{
    using corvane::ScreenSize;
    const ScreenArea laptop { 0, 0, 1280, 720 };
    corvane::WindowPositions positions;
    // With nothing remembered for the new size the corner stays, except that 66 + 720 passes the
    // bottom of a 720 high area and y becomes 0.
    EXPECT_EQ (positions.contentResized ({ 900, 560 }, { 1400, 940 }, { 189, 66, 1014, 720 }, laptop),
               (ScreenArea { 189, 0, 1014, 720 }));
    // Two other sizes have places by now, but neither may be borrowed for this one.
    EXPECT_EQ (positions.contentResized ({ 1400, 940 }, { 700, 300 }, { 189, 0, 702, 328 }, laptop),
               (ScreenArea { 189, 0, 702, 328 }))
        << "a size never seen before: where it stands";
}
