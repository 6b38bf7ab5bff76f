/*
 * Lays out the practice controls and turns their clicks into the three callbacks. What the row
 * shows comes back separately: a click changes neither the light, the time nor the drone's switch
 * until the owner calls showRecording or showDrone.
 */
#include "practice/RecordRow.h"

#include "presentation/Palette.h"

#include <cmath>

namespace corvane::app
{
namespace
{
    constexpr int recordWidth = 78, timeWidth = 44, gap = 4;
    constexpr float lightDiameter = 11.0f;
} // namespace

RecordRow::RecordButton::RecordButton()
    : juce::Button ("Record")
{
    setTitle ("Record");
    setWantsKeyboardFocus (false);
}

void RecordRow::RecordButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    auto fill = juce::Colour (palette::plainButton);
    // Pressed is tested first, since a pressed button is usually under the pointer as well.
    if (down)
        fill = fill.brighter (0.15f);
    else if (highlighted)
        fill = fill.brighter (0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 3.0f);

    // The light spans x 8 to 19, and the text below is trimmed to start 4 pixels after it.
    const auto light = juce::Rectangle<float> (lightDiameter, lightDiameter)
                           .withCentre ({ 8.0f + lightDiameter / 2.0f, bounds.getCentreY() });
    const auto red = juce::Colour (palette::clippingMarker);
    // Unlit, the same red is only fainter inside, and the full-strength outline keeps the light
    // visible.
    g.setColour (lit ? red : red.withAlpha (palette::unlitLightAlpha));
    g.fillEllipse (light);
    g.setColour (red);
    g.drawEllipse (light, 1.0f);

    g.setColour (juce::Colour (palette::lightText));
    g.setFont (juce::Font (juce::FontOptions (14.0f)));
    g.drawText (getButtonText(), bounds.withTrimmedLeft (light.getRight() + 4.0f), juce::Justification::centredLeft,
                false);
}

RecordRow::RecordRow()
{
    setTitle ("Practice");
    // The callback is looked up at each click, so it may be set after construction or left empty.
    record.onClick = [this]
    {
        if (onRecordClicked)
            onRecordClicked();
    };
    takes.onClick = [this]
    {
        if (onTakesClicked)
            onTakesClicked();
    };
    drone.onClick = [this]
    {
        if (onDroneClicked)
            onDroneClicked();
    };
    takes.setTooltip ("The takes recorded so far, and their review");
    drone.setTooltip ("Play the root");
    // The toggle state follows showDrone alone, so the switch shows whether the drone sounds and
    // not how often it was clicked.
    drone.setClickingTogglesState (false);
    for (auto* button : { static_cast<juce::Button*> (&takes), static_cast<juce::Button*> (&drone) })
        button->setWantsKeyboardFocus (false);

    timeLabel.setJustificationType (juce::Justification::centred);
    timeLabel.setColour (juce::Label::textColourId, juce::Colour (palette::lightText));
    timeLabel.setFont (juce::Font (juce::FontOptions (14.0f)));

    for (auto* child : std::initializer_list<juce::Component*> { &record, &timeLabel, &takes, &drone })
        addAndMakeVisible (child);
    // Sets the first texts and states through the same path as later updates.
    showRecording (false, 0.0);
    showDrone (false);
}

RecordRow::~RecordRow() = default;

void RecordRow::resized()
{
    auto area = getLocalBounds();
    record.setBounds (area.removeFromLeft (recordWidth));
    area.removeFromLeft (gap);
    timeLabel.setBounds (area.removeFromLeft (timeWidth));
    area.removeFromLeft (gap);
    // Takes and Drone share what the fixed widths leave. At 231 pixels wide, 101 remain, less a
    // gap 97: Takes gets 48 and Drone the odd pixel, 49.
    const auto rest = area.getWidth() - gap;
    takes.setBounds (area.removeFromLeft (rest / 2));
    area.removeFromLeft (gap);
    drone.setBounds (area);
}

void RecordRow::showRecording (bool isRecording, double seconds)
{
    recording = isRecording;
    record.lit = isRecording;
    record.setButtonText (isRecording ? "Stop" : "Record");
    record.setTitle (isRecording ? "Stop recording" : "Record");
    // Outside a recording, seconds is ignored and the time is blank.
    timeLabel.setText (isRecording ? elapsedText (seconds) : juce::String(), juce::dontSendNotification);
    // lit is a plain field, so changing it does not redraw the button by itself.
    record.repaint();
}

void RecordRow::showDrone (bool on)
{
    // Sent without notification, so showing the state is not taken for a click.
    drone.setToggleState (on, juce::dontSendNotification);
}

juce::String RecordRow::elapsedText (double seconds)
{
    // Whole seconds are rounded down, so 59.9 shows as 0:59, and a negative time shows as 0:00.
    const auto whole = static_cast<long long> (std::floor (std::max (0.0, seconds)));
    // 3723 seconds split into 1 hour, 62 % 60 = 2 minutes and 3 seconds, shown as 1:02:03.
    const auto hours = whole / 3600, minutes = (whole / 60) % 60, secs = whole % 60;
    if (hours > 0)
        return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" +
               juce::String (secs).paddedLeft ('0', 2);
    return juce::String (minutes) + ":" + juce::String (secs).paddedLeft ('0', 2);
}
} // namespace corvane::app
