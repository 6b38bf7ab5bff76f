#include "app/audio/PracticeAudio.h"

#include "app/audio/TakesFolder.h"

#include <algorithm>

namespace corvane::app
{
PracticeAudio::PracticeAudio()
{
    // The parts call back on the message thread; these pass the calls on to whatever the
    // window has set by then.
    recorder.onFinished = [this] (const juce::File& take)
    {
        if (onTakeRecorded)
            onTakeRecorded (take);
    };
    recorder.onFailed = [this] (const juce::File& take, const juce::String& message)
    {
        if (onRecordingFailed)
            onRecordingFailed (take, message);
    };
    player.onEnded = [this]
    {
        if (onPlaybackEnded)
            onPlaybackEnded();
    };
    background.startThread (juce::Thread::Priority::normal);
}

PracticeAudio::~PracticeAudio() = default;

std::optional<juce::String> PracticeAudio::startRecording (const juce::File& folder)
{
    if (recorder.isRecording())
        return std::nullopt;

    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed())
            return "Cannot make the folder for takes, " + folder.getFullPathName() + " (" + made.getErrorMessage() +
                   ").";

    return recorder.start (newTakeFile (folder, juce::Time::getCurrentTime()), deviceRate.load(), inputChannels.load());
}

void PracticeAudio::stopRecording()
{
    recorder.stop();
}

bool PracticeAudio::startPlayback (const juce::File& take, double fromSeconds)
{
    return player.start (take, fromSeconds, deviceRate.load());
}

void PracticeAudio::stopPlayback()
{
    player.stop();
}

//==============================================================================
void PracticeAudio::prepareToPlay (double sampleRate, int) noexcept
{
    deviceRate.store (sampleRate);
    recorder.deviceRateChanged (sampleRate);
    player.deviceRateChanged (sampleRate);
    drone.prepare (sampleRate);
}

void PracticeAudio::inputArrived (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    if (numInputChannels > 0)
        inputChannels.store (std::min (numInputChannels, TakeRecorder::maximumChannels), std::memory_order_relaxed);
    recorder.push (buffer, numInputChannels);
}

void PracticeAudio::addToOutput (juce::AudioBuffer<float>& buffer, int numOutputChannels) noexcept
{
    const auto outputs = std::min (numOutputChannels, buffer.getNumChannels());
    player.addTo (buffer, outputs);
    drone.addTo (buffer.getArrayOfWritePointers(), outputs, buffer.getNumSamples());
}

//==============================================================================
DronePitches dronePitches (const Yardstick& yardstick, TuningSystem tuningSystem, int rootNote) noexcept
{
    constexpr int fifth = 7;
    return { yardstickStepFrequency (yardstick, tuningSystem, rootNote, 0),
             yardstickStepFrequency (yardstick, tuningSystem, rootNote, fifth) };
}
} // namespace corvane::app
