// The practice app's keys: R records and stops; Space and Escape are the review's while it shows.
#include "app/practice/PracticeKeys.h"

#include <gtest/gtest.h>

using corvane::app::PracticeKey;
using corvane::app::practiceKeyFor;

TEST (PracticeKeys, EachKeyAsksForWhatItIsFor)
{
    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier;
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool reviewing;
        PracticeKey expected;
    } const cases[] = {
        { "r", juce::KeyPress ('r'), false, PracticeKey::recordOrStop },
        { "R", juce::KeyPress ('R'), false, PracticeKey::recordOrStop },
        { "r while reviewing", juce::KeyPress ('r'), true, PracticeKey::recordOrStop },
        { "Shift+R", juce::KeyPress ('R', shift, 'R'), false, PracticeKey::none },
        { "Ctrl+R", juce::KeyPress ('r', ctrl, 0), false, PracticeKey::none },
        { "Alt+R", juce::KeyPress ('r', alt, 'r'), true, PracticeKey::none },
        { "Space while reviewing", juce::KeyPress (juce::KeyPress::spaceKey), true, PracticeKey::forTheReview },
        { "Escape while reviewing", juce::KeyPress (juce::KeyPress::escapeKey), true, PracticeKey::forTheReview },
        { "Shift+Space while reviewing", juce::KeyPress (juce::KeyPress::spaceKey, shift, ' '), true,
          PracticeKey::none },
        { "Ctrl+Space while reviewing", juce::KeyPress (juce::KeyPress::spaceKey, ctrl, 0), true, PracticeKey::none },
        { "Space in the live view", juce::KeyPress (juce::KeyPress::spaceKey), false, PracticeKey::none },
        { "Escape in the live view", juce::KeyPress (juce::KeyPress::escapeKey), false, PracticeKey::none },
        { "another letter", juce::KeyPress ('t'), true, PracticeKey::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (practiceKeyFor (c.key, c.reviewing), c.expected) << c.what;
}
