/*
 * Shares a row's width among its buttons and passes a clicked button's index to onSelect; which
 * button is lit changes only when the owner sets a toggle state.
 */
#include "RadioButtons.h"

namespace
{
constexpr int buttonGap = 4;
// Each row is its own parent, so one group number serves every row.
constexpr int radioGroup = 1;
} // namespace

RadioButtons::RadioButtons (const juce::StringArray& labels, ButtonFactory makeButton)
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto button = makeButton ? makeButton (i) : std::make_unique<juce::TextButton> (juce::String());
        auto* added = buttons.add (std::move (button));
        added->setButtonText (labels[i]);
        // A click leaves the toggle state alone, yet the group id still turns the siblings off
        // when the owner switches one on.
        added->setClickingTogglesState (false);
        added->setRadioGroupId (radioGroup);
        added->onClick = [this, i]
        {
            if (onSelect)
                onSelect (i);
        };
        addAndMakeVisible (added);
    }
}

RadioButtons::~RadioButtons() = default;

void RadioButtons::resized()
{
    auto available = getWidth();
    const auto height = getHeight();
    const auto count = buttons.size();
    int x = 0;
    for (int k = 0; k < count; ++k)
    {
        const auto remaining = count - k;
        // Dividing what is left each time loses no pixels: at width 100, three buttons get 92 / 3
        // = 30, 62 / 2 = 31, then 31.
        const auto width = std::min ((available - buttonGap * (remaining - 1)) / remaining, available);
        buttons[k]->setBounds (x, 0, width, height);
        const auto gap = std::min (buttonGap, available - width);
        x += width + gap;
        available -= width + gap;
    }
}
