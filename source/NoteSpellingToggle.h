#pragma once

#include "theory/NoteNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A small square button showing a flat or a sharp sign; a click switches the "noteSpelling"
    parameter as one host gesture. What it shows comes only from the parameter. [message thread] */
class NoteSpellingToggle final : public juce::Button
{
public:
    explicit NoteSpellingToggle (juce::AudioParameterChoice& noteSpellingParameter);
    ~NoteSpellingToggle() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    corvane::NoteSpelling getSpelling() const noexcept { return spelling; }

private:
    corvane::NoteSpelling spelling = corvane::defaultNoteSpelling;
    juce::ParameterAttachment attachment;

    void showSpelling (float index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteSpellingToggle)
};
