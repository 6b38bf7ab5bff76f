#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** The tuning system's box, which also tells a choice the user makes (from its menu or with the
    keys) from a change that follows the parameter: choosing Equal or Just puts the tuning
    system back in force even when the parameter already holds that choice, where a change of
    the parameter alone is seen elsewhere. [message thread] */
class TuningSystemBox final : public juce::ComboBox
{
public:
    /** Whether the user has opened the menu or pressed a key since the last takeUserChoice(). */
    bool takeUserChoice() noexcept { return std::exchange (userChoosing, false); }

    void showPopup() override
    {
        userChoosing = true;
        juce::ComboBox::showPopup();
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        userChoosing = true;
        return juce::ComboBox::keyPressed (key);
    }

private:
    bool userChoosing = false;
};
