#pragma once

#include "analysis/FrameMeasurements.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** "Signal" and three lights, red, amber and green, of which the one for the current input
    level is lit: whether the analysed input carries enough signal for pitch detection.
    [message thread] */
class InputLevelLed final : public juce::Component
{
public:
    InputLevelLed();
    ~InputLevelLed() override;

    /** Shows a level; does nothing (no repaint) when it is already shown. */
    void setLevel (corvane::InputLevel newLevel);

    corvane::InputLevel getLevel() const noexcept { return level; }

    void paint (juce::Graphics&) override;

private:
    corvane::InputLevel level = corvane::InputLevel::silent;

    void updateTitle();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputLevelLed)
};
