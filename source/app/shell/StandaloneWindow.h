#pragma once

#include "app/shell/PracticeControls.h"
#include "app/shell/StandaloneHolder.h"
#include "presentation/WindowPlacement.h"

#include <memory>
#include <optional>

class CorvanepluginAudioProcessorEditor;

/** The standalone app's window: the framework's, with Corvane's own Options menu, a place and
    a scale on the screen that keep every control usable, and a word in the window when there
    is no audio input.

    The menu adds "Monitor the input" (see StandaloneHolder) and the "Big window" switch to the
    framework's items.

    Whenever the window changes size, and when it opens, the editor is shown whole: where the
    screen's work area is smaller than the window, the whole editor is scaled down to fit (the
    framework's editor scale factor, so that clicks land where the controls are drawn; see
    corvane::scaleToFit), and the window is moved into the work area. A window whose editor
    changes size goes back to where it last stood at that size, so that going Big and back
    leaves the Normal window where it was (corvane::WindowPositions). The editor's own sizes
    never change: in a host, the host decides its scale.

    Without an audio input (no device open, or one with its inputs switched off) the editor
    shows an alert that says so, with a button to the audio settings; it follows the device
    manager. What the practice controls must tell (a recording that could not start or
    stopped early) their own row shows.

    The practice controls (PracticeControls) add recording, the review of takes, the takes
    list and the drone to the window, its Options menu and its keys; a file dropped on the
    window is reviewed. [message thread] */
class StandaloneWindow final : public juce::StandaloneFilterWindow,
                               public juce::FileDragAndDropTarget,
                               private juce::ChangeListener,
                               private juce::AsyncUpdater
{
public:
    /** The Options menu's items; the framework's own keep their numbers. */
    enum MenuItem
    {
        audioSettingsItem = 1,
        saveStateItem = 2,
        loadStateItem = 3,
        resetItem = 4,
        monitorItem = 5,
        bigWindowItem = 6,
        recordItem = 7,
        openTakeItem = 8,
        takesItem = 9,
        droneItem = 10,
        droneFifthItem = 11,
        // The drone's levels, one item each, from the first of droneLevelsDb on.
        firstDroneLevelItem = 20,
    };

    StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                      std::unique_ptr<StandaloneHolder> holder);
    ~StandaloneWindow() override;

    void resized() override;

    /** The Options menu as it stands now. */
    juce::PopupMenu createOptionsMenu();

    /** Carries out a choice from the Options menu. */
    void handleOptionsChoice (int item);

    /** Opens the review of a file (the app's command line gives one). */
    void reviewTake (const juce::File& take);

    /** Shows the window, restored if it was minimised, and asks the window manager to raise
        and activate it (a second start of the app hands its file to this one). */
    void comeToFront();

    bool keyPressed (const juce::KeyPress&) override;

    // Audio files dropped on the window are reviewed.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    StandaloneHolder& holder;
    corvane::app::PracticeControls practice;
    corvane::WindowPositions positions;
    std::optional<corvane::ScreenSize> shownEditorSize;
    bool fittingToScreen = false;
    // The window's size when the editor was last fitted, and the editor size it was fitted for.
    std::optional<std::pair<corvane::ScreenSize, corvane::ScreenSize>> fitted;

    CorvanepluginAudioProcessorEditor* editor() const;

    // The framework's Options button calls this; it shows our menu instead of its own.
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;

    void fitToScreen();
    void showAudioInputAlert();
    void attachPractice();
    void wholeAgainAfterDialog();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
