/*
 * Sends a selected index to the parameter through the attachment, whose callback, showChoice, then
 * sets the buttons.
 */
#include "ChoiceButtons.h"

#include <cmath>

ChoiceButtons::ChoiceButtons (juce::AudioParameterChoice& parameter, ButtonFactory makeButton)
    : RadioButtons (parameter.choices, std::move (makeButton))
    , attachment (
          parameter, [this] (float index) { showChoice (index); }, nullptr)
{
    // setValueAsCompleteGesture sends nothing when the value is already the clicked index.
    onSelect = [this] (int index) { attachment.setValueAsCompleteGesture (static_cast<float> (index)); };
    // Constructing the attachment does not call showChoice, so this shows the starting choice.
    attachment.sendInitialUpdate();
}

ChoiceButtons::~ChoiceButtons() = default;

void ChoiceButtons::showChoice (float index)
{
    const auto chosen = static_cast<int> (std::lround (index));
    // Sent without notification, so that showing a choice is not taken for a new click.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == chosen, juce::dontSendNotification);
}
