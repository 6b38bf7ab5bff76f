#include "controls/ReferencePitchSlider.h"

#include "theory/Yardstick.h"

ReferencePitchSlider::ReferencePitchSlider()
{
    setSliderStyle (juce::Slider::LinearBar);
    setRange (corvane::lowestReferencePitchHz, corvane::highestReferencePitchHz, 0.1);
    setTextValueSuffix (" Hz");
    setNumDecimalPlacesToDisplay (1);
    setDoubleClickReturnValue (true, corvane::defaultReferencePitchHz);
    setTitle ("Reference pitch A4 in hertz");
    // The box never opens by itself on a click: this class opens it once a click is known to
    // be single.
    setTextBoxIsEditable (false);
    setWantsKeyboardFocus (true);
}

ReferencePitchSlider::~ReferencePitchSlider() = default;

juce::Label* ReferencePitchSlider::valueBox() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

bool ReferencePitchSlider::isTextBoxOpen() const
{
    const auto* box = valueBox();
    return box != nullptr && box->isBeingEdited();
}

void ReferencePitchSlider::openTextBox()
{
    if (auto* box = valueBox(); box != nullptr && isEnabled())
        box->showEditor();
}

void ReferencePitchSlider::mouseDown (const juce::MouseEvent& e)
{
    // A press that follows a click within the double-click time is its second click.
    stopTimer();
    juce::Slider::mouseDown (e);
}

void ReferencePitchSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    const auto plainClick = e.getNumberOfClicks() == 1 && ! e.mouseWasDraggedSinceMouseDown() &&
                            ! e.mods.isPopupMenu() && ! isTextBoxOpen();
    if (plainClick)
        startTimer (juce::MouseEvent::getDoubleClickTimeout());
}

void ReferencePitchSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    stopTimer();
    juce::Slider::mouseDoubleClick (e);
}

bool ReferencePitchSlider::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        openTextBox();
        return true;
    }
    return juce::Slider::keyPressed (key);
}

void ReferencePitchSlider::timerCallback()
{
    stopTimer();
    openTextBox();
}
