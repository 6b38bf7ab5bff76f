#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** What the standalone app does with the processor's audio besides the analysis: it sees the
    input as it arrives (to record it) and adds sound of its own to the output (a take played
    back, a drone). Only the app installs one, through
    CorvanepluginAudioProcessor::setAppAudioHook; a plug-in in a host never has one, so its
    audio passes through exactly as without it.

    The audio-thread calls must neither allocate, lock nor wait. */
class AppAudioHook
{
public:
    virtual ~AppAudioHook() = default;

    /** The sample rate and the largest block of the blocks that follow; also called when the
        hook is installed into a processor that is already prepared.
        [the thread that prepares the processor: the message thread in the app] */
    virtual void prepareToPlay (double sampleRate, int maximumBlockSize) noexcept = 0;

    /** A block's input as it arrived, before the output is silenced or passed through:
        channels 0 to numInputChannels - 1 of the buffer are the main input bus.
        [audio thread] */
    virtual void inputArrived (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept = 0;

    /** Adds to a block's output after it has been silenced or passed through: channels 0 to
        numOutputChannels - 1 of the buffer are the main output bus. [audio thread] */
    virtual void addToOutput (juce::AudioBuffer<float>& buffer, int numOutputChannels) noexcept = 0;
};
} // namespace corvane
