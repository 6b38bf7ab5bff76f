#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The reference pitch A4 as a bar showing its value in hertz: dragged or wheeled in steps of
    0.1 Hz; a double click goes back to 440.0 Hz; a single click (once it is clear that no
    second click follows) or Return opens its text box to type a value.

    The framework's bar opens its text box on the first click's release, so a double click would
    open the box as well as reset the value; here the box opens only when the double-click time
    has passed without a second click. [message thread] */
class ReferencePitchSlider final : public juce::Slider, private juce::Timer
{
public:
    ReferencePitchSlider();
    ~ReferencePitchSlider() override;

    /** Whether the text box is open for typing. */
    bool isTextBoxOpen() const;

    /** Opens the text box, with the value selected for typing over. */
    void openTextBox();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::Label* valueBox() const;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePitchSlider)
};
