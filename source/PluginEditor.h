#pragma once

#include "ChoiceButtons.h"
#include "CorvaneLookAndFeel.h"
#include "InputLevelLed.h"
#include "NoteSpellingToggle.h"
#include "OpenGLComponent.h"
#include "PluginProcessor.h"
#include "RootStepIcon.h"
#include "ScreenshotRun.h"
#include "controls/NoteReadout.h"
#include "controls/TuningSystemBox.h"
#include "controls/WrappedMessage.h"
#include "controls/YardstickPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

/** The plug-in window: a column of controls on the left (root note, tuning system, scale,
    display range and the readout of the current note at the top; input level, source and
    window-size switches and the footer at the bottom) and the OpenGL pitch plot filling the
    rest.

    Every control follows the model rather than its own click: a click writes a parameter (one
    host gesture, through an attachment) or a processor setting, and what is shown follows
    through the attachments or the 33 ms refresh timer, which touches the interface only when
    a value has changed. [message thread] */
class CorvanepluginAudioProcessorEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int normalWidth = 900, normalHeight = 560;
    static constexpr int bigWidth = 1400, bigHeight = 940;
    static constexpr int columnWidth = 250;
    static constexpr int margin = 14;
    static constexpr int refreshIntervalMs = 33;

    explicit CorvanepluginAudioProcessorEditor (CorvanepluginAudioProcessor&);
    ~CorvanepluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The "Big window" switch, also offered by the standalone app's menu, which stays in
        reach when a Big window is taller than the screen: whether it is on, and a click. */
    bool isBigWindowSwitchOn() const noexcept { return bigWindowToggle.getToggleState(); }
    void clickBigWindowSwitch() { bigWindowClicked(); }

    /** The scale the host (or the app's window) shows the editor at. In a host, where the
        Big window is larger than the display's user area, the editor scales itself further
        so that the Big window fits, once the host has taken its new size; a host that does not
        keeps the Normal window, and the window says so in one line (see windowSizeNote). The
        window's sizes, and the size saved with the project, stay the two fixed ones. */
    void setScaleFactor (float newScale) override;

    /** Whether whoever shows the window must show it at its own size, unscaled, whatever the
        screen: during the screenshot run, whose picture is of the window as it is. (The editor
        itself never fits a window whose size the developer switch or the run forces.) */
    bool keepsItsFixedSizes() const noexcept { return takesAScreenshot; }

    /** How many refresh ticks a host has to take the size of a fitted Big window before the
        editor takes it that the host will not. */
    static constexpr int ticksForTheHostToResize = 30;

    /** A short message in the column, just above the level indicator, with a button that
        leads to where the matter is put right; a later call replaces it. The standalone app
        shows one when it has no audio input, which only it knows of; in a host there is none.
        Hidden until shown. */
    void showAlert (const juce::String& message, const juce::String& buttonText, std::function<void()> onButtonClick);
    void hideAlert();

    /** A row of the standalone app's own controls (recording), in the column just above the
        level indicator, appControlsHeight high; hidden while the alert takes that place. In a
        host there is none. Not owned: it may outlive the editor; nullptr takes it away. */
    void setAppControls (juce::Component* row);
    static constexpr int appControlsHeight = 26;

private:
    CorvanepluginAudioProcessor& processor;
    CorvaneLookAndFeel lookAndFeel;

    juce::Label rootNoteHeading, tuningSystemHeading, scaleHeading, displayRangeHeading, currentNoteHeading;
    juce::Label versionLabel, noticeLabel;
    juce::Label rootNoteLabel;
    RootStepIcon rootDownButton { false };
    RootStepIcon rootUpButton { true };
    NoteSpellingToggle noteSpellingToggle;

    int shownRootNote = -1;
    // The size asked for (the saved one, or the switch's), the size shown, and the scales the
    // host gives and the editor adds to fit the Big window to the screen.
    std::optional<corvane::settings::WindowSize> requestedWindowSize;
    std::optional<corvane::settings::WindowSize> shownWindowSize;
    float hostScale = 1.0f;
    float fitScale = 1.0f;
    // Ticks left for the host to take a fitted Big window's size; 0 when nothing is awaited.
    int ticksAwaitingHost = 0;
    // The host did not take the fitted Big window; the next click tries again.
    bool hostKeptNormal = false;
    bool refitWanted = false;
    std::optional<corvane::settings::AudioInputSource> shownInputSource;
    std::optional<corvane::settings::WindowSize> windowSizeOverride;
    const bool takesAScreenshot;
    std::optional<corvane::NoteNaming> shownNaming;
    std::optional<corvane::Scale> shownScale;

    TuningSystemBox tuningSystemBox;
    juce::ComboBox scaleBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> tuningSystemAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> scaleAttachment;

    ChoiceButtons displayRangeButtons;
    NoteReadout noteReadout;
    juce::ToggleButton sidechainToggle { "Sidechain input" };
    juce::ToggleButton bigWindowToggle { "Big window" };
    YardstickSummary yardstickSummary;
    std::unique_ptr<YardstickPanel> yardstickPanel;
    std::optional<std::tuple<std::uint32_t, float, int, corvane::NoteSpelling>> shownYardstickRevision;
    WrappedMessage windowSizeNote;
    juce::Label alertText;
    juce::TextButton alertButton;
    juce::Component::SafePointer<juce::Component> appControls;
    InputLevelLed inputLevelLed;
    OpenGLComponent openGLComponent;
    // Last, so that it goes before the plot it reads back.
    ScreenshotRun screenshotRun;

    void timerCallback() override;
    void parentHierarchyChanged() override;
    void applyWindowSize();
    void showWindowSize (corvane::settings::WindowSize size, float scaleToFit);
    void awaitHostsAnswer();
    float scaleFittingBigToTheScreen() const;
    bool isShownWhole() const;
    void applyScale();
    float readoutMagnification (int readoutTop) const;
    juce::Rectangle<int> appControlsBounds() const;
    void refreshRootNote();
    void refreshInputSource();
    void refreshNoteReadout();
    void refreshYardstick();
    void openYardstickPanel();
    void closeYardstickPanel();

    void setUpRootStepButton (RootStepIcon& button, int step, const juce::String& title);
    void setUpChoiceBox (juce::ComboBox& box, const corvane::settings::ChoiceParameter& declared,
                         std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment);
    void bigWindowClicked();
    void sidechainClicked();

    static std::optional<corvane::settings::WindowSize> readWindowSizeOverride (const CorvanepluginAudioProcessor&);

    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanepluginAudioProcessorEditor)
};
