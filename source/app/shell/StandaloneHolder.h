#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "app/audio/PracticeAudio.h"
#include "app/shell/AppProcessor.h"

/** The standalone app's audio side: the framework's holder, which runs the processor on the
    computer's audio devices, with the input always heard and the output silent unless the
    user switches monitoring on.

    The framework mutes the input by default, against the feedback loop of a microphone
    played back through speakers, and says so in a banner until the user finds the setting.
    Corvane needs the input and nothing else, so here the input is never muted (no banner, no
    mute switch in the settings) and the loop is broken at the output instead: it carries the
    input only while monitoring is on. Monitoring is remembered in the app's settings file,
    next to the audio device setup.

    The holder also owns the practice app's own sound (PracticeAudio: recording, playback, the
    drone), installed into every processor it makes; it outlives their use of it, since the
    holder stops the audio before it goes. [message thread] */
class StandaloneHolder final : public juce::StandalonePluginHolder
{
public:
    /** The key of the monitoring setting in the settings file. */
    static constexpr auto monitoringKey = "monitorInput";

    /** Creates the processor and starts the audio devices, as the framework's holder does. The
        settings are not owned and must outlive the holder. */
    explicit StandaloneHolder (juce::PropertySet* settings);
    ~StandaloneHolder() override;

    /** Whether the output carries the input: the saved setting, off when never set. */
    bool isMonitoring() const;

    /** Switches monitoring, saves the setting and applies it to the processor at once. */
    void setMonitoring (bool shouldMonitor);

    /** Whether the processor hears anything: an audio device is open with at least one of its
        inputs switched on. */
    bool hasAudioInput() const;

    /** Also what resetting to the default state calls: a new processor, set up as above. */
    void createPlugin() override;

    /** The processor of the moment as the app reads and changes it; resetting to the default
        state makes a new one, so it is asked for again each time. Null while there is none. */
    corvane::app::AppProcessor* appProcessor() const;

    /** Recording, playback and the drone. */
    corvane::app::PracticeAudio& practiceAudio() noexcept { return practice; }

private:
    // Made after the framework's holder has made and started the first processor, which plays
    // without it until setUpProcessor installs it.
    corvane::app::PracticeAudio practice;

    void setUpProcessor();
    void applyMonitoring();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneHolder)
};
