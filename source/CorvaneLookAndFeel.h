#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Corvane's one visual style: a dark blue-grey window, slightly lighter surfaces, thin grey
    outlines, light text and a single light-blue accent for whatever is selected or on, all
    from the palette (presentation/Palette.h).
    Draws text buttons, toggle buttons (as sliding switches) and combo boxes its own way and
    leaves everything else to LookAndFeel_V4 with the colours set here. [message thread] */
class CorvaneLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    CorvaneLookAndFeel();
    ~CorvaneLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** Section heading: small bold muted capitals. */
    static void styleHeading (juce::Label& label, const juce::String& text);

    /** Footer line: small regular muted text. */
    static void styleFooter (juce::Label& label, const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneLookAndFeel)
};
