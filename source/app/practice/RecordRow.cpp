#include "app/practice/RecordRow.h"

#include "presentation/Palette.h"

#include <cmath>

namespace corvane::app
{
namespace
{
    constexpr int recordWidth = 78, timeWidth = 44, gap = 4;
    constexpr float lightDiameter = 11.0f;
    constexpr float messageFontHeight = 15.0f;
} // namespace

/** A message whole: its text wrapped to the box's width onto as many lines as it needs, the box
    as tall as they are, with an OK under them. */
class RecordRow::WholeMessage final : public juce::Component
{
public:
    static constexpr int width = 340, padding = 12, buttonHeight = 24;

    WholeMessage (const juce::String& text, std::function<void()> onOk)
    {
        setTitle ("Message");
        juce::AttributedString attributed (text);
        attributed.setFont (juce::Font (juce::FontOptions (messageFontHeight)));
        attributed.setColour (juce::Colour (palette::lightText));
        attributed.setWordWrap (juce::AttributedString::byWord);
        layout.createLayout (attributed, static_cast<float> (width - 2 * padding));

        ok.onClick = [this, onOk = std::move (onOk)]
        {
            if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
                box->dismiss();
            onOk();
        };
        addAndMakeVisible (ok);
        setSize (width, textHeight() + 3 * padding + buttonHeight);
    }

    int textHeight() const { return static_cast<int> (std::ceil (layout.getHeight())); }

    void paint (juce::Graphics& g) override
    {
        layout.draw (g, juce::Rectangle<float> (static_cast<float> (padding), static_cast<float> (padding),
                                                static_cast<float> (width - 2 * padding),
                                                static_cast<float> (textHeight())));
    }

    void resized() override
    {
        ok.setBounds (getWidth() - padding - 70, getHeight() - padding - buttonHeight, 70, buttonHeight);
    }

private:
    juce::TextLayout layout;
    juce::TextButton ok { "OK" };
};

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
    if (down)
        fill = fill.brighter (0.15f);
    else if (highlighted)
        fill = fill.brighter (0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 3.0f);

    const auto light = juce::Rectangle<float> (lightDiameter, lightDiameter)
                           .withCentre ({ 8.0f + lightDiameter / 2.0f, bounds.getCentreY() });
    const auto red = juce::Colour (palette::clippingMarker);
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
    messageLine.onClick = [this] { openMessage(); };
    messageLine.setWantsKeyboardFocus (false);
    takes.setTooltip ("The takes recorded so far, and their review");
    drone.setTooltip ("Play the root");
    drone.setClickingTogglesState (false);
    for (auto* button : { static_cast<juce::Button*> (&takes), static_cast<juce::Button*> (&drone) })
        button->setWantsKeyboardFocus (false);

    timeLabel.setJustificationType (juce::Justification::centred);
    timeLabel.setColour (juce::Label::textColourId, juce::Colour (palette::lightText));
    timeLabel.setFont (juce::Font (juce::FontOptions (14.0f)));

    for (auto* child : std::initializer_list<juce::Component*> { &record, &timeLabel, &takes, &drone })
        addAndMakeVisible (child);
    addChildComponent (messageLine);
    showRecording (false, 0.0);
    showDrone (false);
}

RecordRow::~RecordRow() = default;

void RecordRow::resized()
{
    auto area = getLocalBounds();
    record.setBounds (area.removeFromLeft (recordWidth));
    area.removeFromLeft (gap);
    messageLine.setBounds (area);
    timeLabel.setBounds (area.removeFromLeft (timeWidth));
    area.removeFromLeft (gap);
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
    timeLabel.setText (isRecording ? elapsedText (seconds) : juce::String(), juce::dontSendNotification);
    record.repaint();
}

void RecordRow::showDrone (bool on)
{
    drone.setToggleState (on, juce::dontSendNotification);
}

void RecordRow::showMessage (const juce::String& text)
{
    messageText = text;
    const auto shown = text.isNotEmpty();
    // The line shows as much as fits; the whole is a click away, and read out in full.
    messageLine.setButtonText (text);
    messageLine.setTitle (text);
    messageLine.setTooltip (shown ? "Click to read the whole message" : juce::String());
    messageLine.setVisible (shown);
    for (auto* control : std::initializer_list<juce::Component*> { &timeLabel, &takes, &drone })
        control->setVisible (! shown);
}

juce::Component* RecordRow::openMessage()
{
    if (messageText.isEmpty())
        return nullptr;
    auto whole = std::make_unique<WholeMessage> (messageText,
                                                 [safeThis = juce::Component::SafePointer<RecordRow> (this)]
                                                 {
                                                     if (safeThis != nullptr)
                                                         safeThis->dismissMessage();
                                                 });
    auto* content = whole.get();
    // Over the window, pointing at the row: a box of the row's own would be cut by its size.
    auto* window = getTopLevelComponent();
    juce::CallOutBox::launchAsynchronously (std::move (whole), window->getLocalArea (this, getLocalBounds()),
                                            window != this ? window : nullptr);
    return content;
}

void RecordRow::dismissMessage()
{
    showMessage ({});
    if (onMessageDismissed)
        onMessageDismissed();
}

juce::String RecordRow::elapsedText (double seconds)
{
    const auto whole = static_cast<long long> (std::floor (std::max (0.0, seconds)));
    const auto hours = whole / 3600, minutes = (whole / 60) % 60, secs = whole % 60;
    if (hours > 0)
        return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" +
               juce::String (secs).paddedLeft ('0', 2);
    return juce::String (minutes) + ":" + juce::String (secs).paddedLeft ('0', 2);
}
} // namespace corvane::app
