#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small button showing a triangle pointing up or down, for stepping the root note.
    [message thread] */
class RootStepIcon final : public juce::Button
{
public:
    explicit RootStepIcon (bool pointsUp);
    ~RootStepIcon() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool isPointingUp() const noexcept { return pointsUp; }

private:
    bool pointsUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootStepIcon)
};
