#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A horizontal strip of mutually exclusive buttons, one per label, that reports which one was
    clicked. Clicking never changes a button's own state: the owner decides what is on.
    [message thread] */
class RadioButtons : public juce::Component
{
public:
    using ButtonFactory = std::function<std::unique_ptr<juce::Button> (int index)>;

    /** One button per label, made by the factory (plain text buttons when it is empty); the
        factory is used only here. */
    RadioButtons (const juce::StringArray& labels, ButtonFactory makeButton);
    ~RadioButtons() override;

    /** Lays the buttons out side by side, 4 px apart, rounding remainders onto the later ones. */
    void resized() override;

    /** Called with the index of a clicked button. */
    std::function<void (int)> onSelect;

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::Button* getButton (int index) const noexcept { return buttons[index]; }

protected:
    juce::OwnedArray<juce::Button> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioButtons)
};
