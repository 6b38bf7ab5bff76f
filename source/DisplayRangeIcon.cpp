/*
 * Draws a button face with a stack of horizontal bars, one for each whole octave number that lies
 * inside the span of the given range. The toggle state picks both the face and the bar colour.
 */
#include "DisplayRangeIcon.h"

#include <cmath>

namespace
{
constexpr float inset = 8.0f;
constexpr float barHeight = 3.0f;
} // namespace

DisplayRangeIcon::DisplayRangeIcon (corvane::DisplayRange rangeToShow)
    : juce::Button (juce::String())
    , range (rangeToShow)
{
}

DisplayRangeIcon::~DisplayRangeIcon() = default;

void DisplayRangeIcon::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState();
    getLookAndFeel().drawButtonBackground (
        g, *this, findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
        shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto span = corvane::displaySpan (range);
    g.setColour (findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));

    // Clamping at zero keeps the bar sizes valid when the button is smaller than its insets.
    const auto innerWidth = std::max (0.0f, static_cast<float> (getWidth()) - 2.0f * inset);
    const auto innerHeight = std::max (0.0f, static_cast<float> (getHeight()) - 2.0f * inset);
    const auto travel = std::max (0.0f, innerHeight - barHeight);
    const auto firstOctave = static_cast<int> (std::ceil (span.bottom));
    const auto lastOctave = static_cast<int> (std::floor (span.top));
    for (int octave = firstOctave; octave <= lastOctave; ++octave)
    {
        // Larger octaves sit higher. With a height of 60 and a span from -0.5 to 1.5, travel is
        // 41, so octave 1 lands at 18.25 and octave 0 at 38.75.
        const auto y = inset + ((span.top - static_cast<float> (octave)) / (span.top - span.bottom)) * travel;
        g.fillRoundedRectangle (inset, y, innerWidth, barHeight, 1.5f);
    }
}
