#include "app/shell/StandaloneHolder.h"

StandaloneHolder::StandaloneHolder (juce::PropertySet* settingsToUse)
    : juce::StandalonePluginHolder (settingsToUse, false)
{
    // The framework's constructor has already started the device with its own choices; a few
    // blocks of silent input at most reach the processor before these take over.
    setUpProcessor();
}

StandaloneHolder::~StandaloneHolder()
{
    // The practice sound goes before the framework's holder stops the audio, so the audio is
    // stopped here first: the player's lock waits for a block in progress, and no block runs
    // after it. Then no processor holds the hook any more.
    stopPlaying();
    if (auto* corvane = appProcessor())
        corvane->setAppAudioHook (nullptr);
}

void StandaloneHolder::createPlugin()
{
    juce::StandalonePluginHolder::createPlugin();
    setUpProcessor();
}

void StandaloneHolder::setUpProcessor()
{
    // No feedback loop to guard against (the output follows monitoring), so no banner and no
    // mute switch; the input is heard from the first block.
    processorHasPotentialFeedbackLoop = false;
    shouldMuteInput = false;
    muteInput = false;

    applyMonitoring();

    if (auto* corvane = appProcessor())
        corvane->setAppAudioHook (&practice);
}

corvane::app::AppProcessor* StandaloneHolder::appProcessor() const
{
    return dynamic_cast<corvane::app::AppProcessor*> (processor.get());
}

bool StandaloneHolder::isMonitoring() const
{
    const auto* saved = settings.get();
    return saved != nullptr && saved->getBoolValue (monitoringKey, false);
}

void StandaloneHolder::setMonitoring (bool shouldMonitor)
{
    if (auto* saved = settings.get())
    {
        saved->setValue (monitoringKey, shouldMonitor);
        // Written at once rather than a few seconds later, so that an app that is killed (or
        // sent SIGTERM, which the framework does not catch) still remembers it.
        if (auto* file = dynamic_cast<juce::PropertiesFile*> (saved))
            file->saveIfNeeded();
    }
    applyMonitoring();
}

bool StandaloneHolder::hasAudioInput() const
{
    const auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && ! device->getActiveInputChannels().isZero();
}

void StandaloneHolder::applyMonitoring()
{
    if (auto* corvane = appProcessor())
        corvane->passInputThrough (isMonitoring());
}
