#include "controls/WrappedMessage.h"

#include <cmath>

WrappedMessage::WrappedMessage (juce::Colour textColour, float fontHeight)
    : colour (textColour)
    , font (juce::FontOptions (fontHeight))
{
    setInterceptsMouseClicks (false, false);
}

WrappedMessage::~WrappedMessage() = default;

void WrappedMessage::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    setTitle (text);
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

juce::TextLayout WrappedMessage::layOut (float width) const
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, font, colour);

    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

int WrappedMessage::heightFor (int width) const
{
    if (text.isEmpty() || width <= 0)
        return 0;
    return static_cast<int> (std::ceil (layOut (static_cast<float> (width)).getHeight()));
}

void WrappedMessage::paint (juce::Graphics& g)
{
    if (text.isNotEmpty())
        layOut (static_cast<float> (getWidth())).draw (g, getLocalBounds().toFloat());
}

std::unique_ptr<juce::AccessibilityHandler> WrappedMessage::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
