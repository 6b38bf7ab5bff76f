#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Corvane's one visual style: a dark blue-grey window, slightly lighter surfaces, thin grey
    outlines, light text and a single light-blue accent for whatever is selected or on.
    Draws text buttons, toggle buttons (as sliding switches) and combo boxes its own way and
    leaves everything else to LookAndFeel_V4 with the colours set here. [message thread] */
class CorvaneLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The palette. */
    struct Palette
    {
        static constexpr juce::uint32 background = 0xff282d35;
        static constexpr juce::uint32 surface = 0xff333942;
        static constexpr juce::uint32 plainButton = 0xff3c434d;
        static constexpr juce::uint32 outline = 0xff474e5b;
        static constexpr juce::uint32 mutedText = 0xff768093;
        static constexpr juce::uint32 toggleText = 0xffc2c9d6;
        static constexpr juce::uint32 lightText = 0xffe2e8f2;
        static constexpr juce::uint32 accent = 0xff95deff;
        static constexpr juce::uint32 accentOn = 0x3895deff;
        static constexpr juce::uint32 accentHighlight = 0x4095deff;
    };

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
