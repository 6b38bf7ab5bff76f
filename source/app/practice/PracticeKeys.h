#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::app
{
/** What a key asks of the practice app. */
enum class PracticeKey
{
    none,         // not the practice app's: the window handles it
    recordOrStop, // R: starts recording, or stops
    forTheReview  // Space (plays and stops the take) and Escape (back to the live view)
};

/** The practice app's keys: R without Shift, Command, Control or Alt, at any time; Space and
    Escape without Command, Control or Alt while the review is shown. [message thread] */
PracticeKey practiceKeyFor (const juce::KeyPress& key, bool reviewing);
} // namespace corvane::app
