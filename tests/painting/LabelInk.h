#pragma once

#include "presentation/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace testing_support
{
/** A stretch of rows or columns, [start, end). */
struct InkRun
{
    int start = 0, end = 0;
    int length() const { return end - start; }
};

/** Whether a pixel of a picture of the plot is ink: a channel at least 40 levels from the
    plot's background, about half way to the dimmest label colour. */
inline bool isInk (juce::Colour colour)
{
    const juce::Colour background (corvane::palette::plotClear);
    return std::max ({ std::abs (colour.getRed() - background.getRed()),
                       std::abs (colour.getGreen() - background.getGreen()),
                       std::abs (colour.getBlue() - background.getBlue()) }) >= 40;
}

/** The runs of rows (alongRows) or columns of an area that hold ink, a gap shorter than
    mergeGap joining two runs into one. */
inline std::vector<InkRun> inkRuns (const juce::Image& image, juce::Rectangle<int> area, bool alongRows,
                                    int mergeGap = 1)
{
    area = area.getIntersection (image.getBounds());
    const auto count = alongRows ? area.getHeight() : area.getWidth();
    const auto across = alongRows ? area.getWidth() : area.getHeight();
    std::vector<InkRun> runs;
    for (int i = 0; i < count; ++i)
    {
        bool inked = false;
        for (int j = 0; j < across && ! inked; ++j)
            inked = isInk (alongRows ? image.getPixelAt (area.getX() + j, area.getY() + i)
                                     : image.getPixelAt (area.getX() + i, area.getY() + j));
        if (! inked)
            continue;
        const auto at = (alongRows ? area.getY() : area.getX()) + i;
        if (! runs.empty() && at - runs.back().end < mergeGap)
            runs.back().end = at + 1;
        else
            runs.push_back ({ at, at + 1 });
    }
    return runs;
}

/** What the labels in one strip of a picture measure: each label's ink height, and the
    labels found. */
struct LabelsSeen
{
    std::vector<InkRun> labels; // along the strip
    std::vector<int> heights;   // of each label's ink
};

/** The labels of a gutter stacked top to bottom (each a run of rows; their height is the
    run's). */
inline LabelsSeen stackedLabels (const juce::Image& image, juce::Rectangle<int> gutter)
{
    LabelsSeen seen;
    seen.labels = inkRuns (image, gutter, true);
    for (const auto& run : seen.labels)
        seen.heights.push_back (run.length());
    return seen;
}

/** The labels of a strip laid side by side (each a run of columns, the spaces inside a label
    shorter than wordGap), with the height of each one's ink. */
inline LabelsSeen sideBySideLabels (const juce::Image& image, juce::Rectangle<int> strip, int wordGap)
{
    LabelsSeen seen;
    seen.labels = inkRuns (image, strip, false, wordGap);
    for (const auto& run : seen.labels)
    {
        const auto rows = inkRuns (image, strip.withX (run.start).withWidth (run.length()), true, strip.getHeight());
        seen.heights.push_back (rows.empty() ? 0 : rows.front().length());
    }
    return seen;
}
} // namespace testing_support
