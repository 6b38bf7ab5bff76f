#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A message of any length, in full: its text wraps onto as many lines as its width asks for,
    and its owner gives it the height heightFor says, so that nothing is ever cut off. A word
    wider than the whole line (a long file name) is broken where it has to be.

    Screen readers find it as a label whose name is the text. [message thread] */
class WrappedMessage final : public juce::Component
{
public:
    WrappedMessage (juce::Colour colour, float fontHeight);
    ~WrappedMessage() override;

    /** Shows a new text (empty for none); repaints only when it differs. */
    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    /** The height the whole text takes at a width, in whole pixels; 0 without a text. */
    int heightFor (int width) const;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String text;
    const juce::Colour colour;
    const juce::Font font;

    juce::TextLayout layOut (float width) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedMessage)
};
