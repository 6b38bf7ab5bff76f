#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::app
{
/** The practice app's row of controls in the editor's column: Record (with its light), the
    time recorded, the way to the takes and the drone's switch; or, while there is one, a
    message in place of all but Record (a take that could not be recorded, say), its start on
    the row's one line and the whole of it, wrapped onto as many lines as it needs, in a box
    that a click on the line opens. It shows what it is told and reports clicks; the app
    decides what they do. [message thread] */
class RecordRow final : public juce::Component
{
public:
    RecordRow();
    ~RecordRow() override;

    /** Whether a take is being recorded, and for how long so far. */
    void showRecording (bool recording, double seconds);

    /** Whether the drone sounds. */
    void showDrone (bool on);

    /** Shows a message in the row (none when empty), until it is dismissed or replaced. */
    void showMessage (const juce::String& text);

    /** Opens the whole message in its box, as a click on its line does; the box's content, or
        none when there is no message. */
    juce::Component* openMessage();

    std::function<void()> onRecordClicked, onTakesClicked, onDroneClicked;
    /** Called when the message's box is closed with its OK: the message is gone. */
    std::function<void()> onMessageDismissed;

    void resized() override;

    /** The elapsed time as the row shows it: minutes and seconds ("0:07", "12:30"), with the
        hours in front from an hour on ("1:02:03"). */
    static juce::String elapsedText (double seconds);

    // What the row shows, for tests.
    bool showsRecording() const noexcept { return recording; }
    juce::String shownTime() const { return timeLabel.getText(); }
    juce::Button& recordButton() noexcept { return record; }
    juce::Button& takesButton() noexcept { return takes; }
    juce::Button& droneButton() noexcept { return drone; }
    juce::String shownMessage() const { return messageText; }
    juce::Button& messageButton() noexcept { return messageLine; }

private:
    /** Record and Stop, with a round light on its left that is red while recording. */
    class RecordButton final : public juce::Button
    {
    public:
        RecordButton();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        bool lit = false;
    };

    class WholeMessage;

    RecordButton record;
    juce::Label timeLabel;
    juce::TextButton takes { "Takes" };
    juce::TextButton drone { "Drone" };
    juce::TextButton messageLine;
    juce::String messageText;
    bool recording = false;

    void dismissMessage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordRow)
};
} // namespace corvane::app
