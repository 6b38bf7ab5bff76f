#pragma once

#include "RadioButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A button row bound to a choice parameter: it always shows the parameter's current choice,
    and a click sets the parameter as one host gesture. The parameter is the only source of
    truth, so host automation and restored states move the selection too. [message thread] */
class ChoiceButtons final : public RadioButtons
{
public:
    ChoiceButtons (juce::AudioParameterChoice& parameter, ButtonFactory makeButton);
    ~ChoiceButtons() override;

private:
    juce::ParameterAttachment attachment;

    void showChoice (float index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
};
