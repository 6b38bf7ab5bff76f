#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace testing_support
{
/** Whether each of a pixel's components lies within the tolerance of a colour's. */
inline bool isNear (juce::Colour actual, juce::uint32 argb, int tolerance)
{
    const auto expected = juce::Colour (argb);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) &&
           near (actual.getBlue(), expected.getBlue());
}

inline ::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, juce::uint32 argb,
                                              int tolerance = 2)
{
    const auto c = image.getPixelAt (x, y);
    if (! isNear (c, argb, tolerance))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.toDisplayString (false)
                                             << ", expected " << juce::Colour (argb).toDisplayString (false);
    return ::testing::AssertionSuccess();
}

/** How many pixels of an area of the image lie near a colour. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isNear (image.getPixelAt (x, y), argb, tolerance) ? 1 : 0;
    return count;
}
} // namespace testing_support
