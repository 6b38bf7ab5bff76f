#include "app/practice/PracticeKeys.h"

namespace corvane::app
{
namespace
{
    bool isPlainKey (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        return ! modifiers.isCommandDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown();
    }
} // namespace

PracticeKey practiceKeyFor (const juce::KeyPress& key, bool reviewing)
{
    if (! isPlainKey (key))
        return PracticeKey::none;
    if (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == 'R' &&
        ! key.getModifiers().isShiftDown())
        return PracticeKey::recordOrStop;
    if (reviewing && (key == juce::KeyPress::spaceKey || key == juce::KeyPress::escapeKey))
        return PracticeKey::forTheReview;
    return PracticeKey::none;
}
} // namespace corvane::app
