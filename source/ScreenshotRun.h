#pragma once

#include "OpenGLComponent.h"
#include "devtools/DemonstrationStage.h"
#include "processor/PluginSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An unattended picture of the open editor, for documentation and for checking the look of
    the window from a script. Asked for through "CORVANE_SCREENSHOT_OUT", and only inside the
    standalone app: it waits for audio, stages a fixed demonstration (default settings, root
    C4, a made-up voice sliding down a fourth, back, and up a major third), lets the plot draw
    it, reads the plot back, lays it into a snapshot of the editor and writes a PNG. It prints
    one line, on standard output on success or standard error on failure, then stops; it never
    closes the window. [message thread] */
class ScreenshotRun final : private juce::Timer
{
public:
    enum class Phase
    {
        settling = 0,  // waiting for audio and staging the demonstration
        showing = 1,   // giving the plot time to draw it
        capturing = 2, // waiting for the plot's read-back
    };

    static constexpr int tickIntervalMs = 30;
    static constexpr int maximumTicks = 500;
    static constexpr int showingTicks = 12;
    static constexpr float historySeconds = corvane::settings::historySeconds;
    static constexpr int demonstrationRoot = 60;

    ScreenshotRun (DemonstrationStage& stage, juce::Component& editor, OpenGLComponent& plot);
    ~ScreenshotRun() override;

    /** The PNG file a run should write: from "CORVANE_SCREENSHOT_OUT" (trimmed; a relative path
        is taken from the working directory, "~" is the home directory) when the processor runs
        in the standalone app, otherwise the empty file, without reading the environment. */
    static juce::File requestedOutput (const DemonstrationStage& stage);

private:
    DemonstrationStage& stage;
    juce::Component& editor;
    OpenGLComponent& plot;
    juce::File output;
    Phase phase = Phase::settling;
    bool parametersApplied = false;
    int lastRootSeen = -1;
    int ticks = 0;
    int ticksInPhase = 0;

    void timerCallback() override;
    void settle();
    void enterPhase (Phase newPhase);
    void composeAndWrite();
    void succeed (const juce::Image& picture);
    void fail (const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenshotRun)
};
