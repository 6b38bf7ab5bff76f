/*
 * Paints a centred triangle over the look-and-feel's button background, its direction fixed at
 * construction.
 */
#include "RootStepIcon.h"

#include "presentation/Palette.h"

RootStepIcon::RootStepIcon (bool shouldPointUp)
    : juce::Button (juce::String())
    , pointsUp (shouldPointUp)
{
}

RootStepIcon::~RootStepIcon() = default;

void RootStepIcon::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Hover and press show only in this background; the triangle is drawn the same in every state.
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto cx = static_cast<float> (getWidth()) * 0.5f;
    const auto cy = static_cast<float> (getHeight()) * 0.5f;
    // y grows downwards, so a negative offset lifts the apex: pointing up with cy = 10, the apex
    // is at 6.5 and the base at 13.5.
    const auto apexOffset = pointsUp ? -3.5f : 3.5f;

    juce::Path triangle;
    triangle.startNewSubPath (cx, cy + apexOffset);
    triangle.lineTo (cx - 6.0f, cy - apexOffset);
    triangle.lineTo (cx + 6.0f, cy - apexOffset);
    triangle.closeSubPath();

    g.setColour (juce::Colour (corvane::palette::accent));
    g.fillPath (triangle);
}
