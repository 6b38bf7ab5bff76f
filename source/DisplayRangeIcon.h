#pragma once

#include "theory/DisplayRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that pictures a display range: one bar for each octave of the root inside the
    span, at its height in the span. [message thread] */
class DisplayRangeIcon final : public juce::Button
{
public:
    explicit DisplayRangeIcon (corvane::DisplayRange rangeToShow);
    ~DisplayRangeIcon() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    corvane::DisplayRange getRange() const noexcept { return range; }

private:
    corvane::DisplayRange range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayRangeIcon)
};
