#pragma once

#include "app/audio/PracticeAudio.h"
#include "app/practice/RecordRow.h"
#include "app/practice/ReviewView.h"
#include "app/practice/TakesCatalogue.h"
#include "app/shell/ReviewScreenshot.h"
#include "app/shell/StandaloneHolder.h"

#include <functional>
#include <memory>

class CorvanepluginAudioProcessorEditor;

namespace corvane::app
{
/** The practice app's controls in the window, joined to its sound (PracticeAudio): the record
    row on the editor, the review of takes over the whole window, the takes list, the drone
    following the root, the keys (R records and stops, Space plays and stops the take reviewed,
    Escape goes back to the live view) and the messages the user must see, which the record
    row shows until they are dismissed. The window owns one. [message thread] */
class PracticeControls final : private juce::Timer
{
public:
    explicit PracticeControls (StandaloneHolder& holder);
    ~PracticeControls() override;

    /** Puts the record row onto the editor and the review over the window's content; again
        whenever the window has made them anew (resetting to the default state does). */
    void attachTo (CorvanepluginAudioProcessorEditor* editor, juce::Component* content);

    /** Keeps the review over the whole of the window's content. */
    void layOut();

    /** Starts recording into the takes folder, or stops: the take's review then opens. */
    void toggleRecording();
    bool isRecording() const;

    /** Shows a file's review over the live view. */
    void review (const juce::File& take);

    /** Shows the review of the take last reviewed, else of the newest take, with the list. */
    void showTakes();

    /** Back to the live view; playback stops. */
    void showLive();
    bool isReviewing() const;

    /** Asks for a file to review ("Open take..."). */
    void chooseTakeToOpen();

    /** Called once the dialog chooseTakeToOpen opened has closed, a file chosen or not. */
    std::function<void()> onDialogClosed;

    /** Asks for a melody to judge the take under review against ("Open melody..."). */
    void chooseMelodyToOpen();

    /** Reviews the first of the files that the app can review and judges the take under review
        against the first melody among them; false when there is neither. */
    bool openDroppedFiles (const juce::StringArray& files);

    void setDrone (bool on);
    void setDroneFifth (bool withFifth);
    void setDroneLevel (float decibels);
    bool isDroneOn() const;
    bool isDroneFifthOn() const;
    float droneLevel() const;

    /** R, Space and Escape as above; false for any other key. */
    bool keyPressed (const juce::KeyPress& key);

    ReviewView& reviewView() noexcept { return *view; }

private:
    /** Puts the review view over the window in place of the editor; false before there is a window. */
    bool showReviewView();
    class DevicePlayback;

    StandaloneHolder& holder;
    std::unique_ptr<DevicePlayback> playback;
    TakesCatalogue catalogue;
    RecordRow row;
    std::unique_ptr<ReviewView> view;
    juce::Component::SafePointer<CorvanepluginAudioProcessorEditor> editor;
    juce::Component::SafePointer<juce::Component> content;
    std::unique_ptr<juce::FileChooser> chooser;
    std::optional<DronePitches> dronePitchesSet;
    ReviewScreenshot screenshot;

    AppProcessor* processor() const;
    /** Asks for a file in a dialog (the framework's, or the desktop's own) and opens it. */
    void chooseFileToOpen (const juce::String& title, const juce::File& folder, const char* patterns,
                           std::function<void (const juce::File&)> open);
    void showMessage (const juce::String& text);
    void dismissMessage();
    void timerCallback() override;
    void followTheRoot();
    void refreshTakes();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeControls)
};
} // namespace corvane::app
