#pragma once

#include "app/audio/AudioThreadPresence.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane::app
{
/** Plays a take to the output. A background thread reads the file (resampled to the device's
    rate when its own differs; a mono file on both channels) into a preallocated lock-free ring;
    the audio thread adds what the ring holds to its output, fading in over fadeSeconds at the
    start and out over the same at a stop. The audio thread never waits for the file: if the
    ring runs dry it plays silence and counts it.

    Threads: start, stop and the callback on the message thread; addTo on the audio thread; the
    reading on the given background thread, which must run for more than the first
    chunk to play. */
class TakePlayer final : private juce::TimeSliceClient, private juce::AsyncUpdater
{
public:
    /** The ring's length in frames: about 1.4 s at 48 kHz. */
    static constexpr int ringFrames = 1 << 16;
    /** The reader's step, in frames at the device's rate. */
    static constexpr int chunkFrames = 4096;
    /** The fades at start and stop. */
    static constexpr double fadeSeconds = 0.005;
    /** How long the reader rests when the ring is full. */
    static constexpr int readerPauseMs = 5;

    explicit TakePlayer (juce::TimeSliceThread& readerThread);
    ~TakePlayer() override;

    /** Plays a file from a time in seconds at the device's rate; stops what played first.
        False when the file cannot be read, or the time is at or past its end, or the rate is
        not known. [message thread] */
    bool start (const juce::File& take, double fromSeconds, double deviceRate);

    /** The same from a reader of the caller's. [message thread] */
    bool start (std::unique_ptr<juce::AudioFormatReader> reader, double fromSeconds, double deviceRate);

    /** Fades out and stops; the callback is not called. [message thread] */
    void stop();

    /** From start until stop or the end of the take. [any thread] */
    bool isPlaying() const noexcept { return state.load() == State::playing; }

    /** The playhead in seconds of the file. [any thread] */
    double playheadSeconds() const noexcept;

    /** Frames read ahead and waiting for the audio thread. [any thread] */
    int framesBuffered() const noexcept { return ring.getNumReady(); }

    /** Blocks in which the ring had less than the block needed while playing. [any thread] */
    std::int64_t underruns() const noexcept { return dryBlocks.load(); }

    /** The device's rate changed: a take resampled for the old one stops. [any thread] */
    void deviceRateChanged (double sampleRate) noexcept { deviceRate.store (sampleRate); }

    /** Adds the take's next samples to the buffer's first channels: the take's channel c to
        output c, its last channel to the outputs beyond. [audio thread] */
    void addTo (juce::AudioBuffer<float>& buffer, int numOutputChannels) noexcept;

    /** Called when playback reaches the end of the take. */
    std::function<void()> onEnded;

private:
    enum class State
    {
        idle,     // nothing to play; the ring is the reader's to reset
        playing,  // the reader fills the ring, the audio thread drains it
        stopping, // the audio thread fades out, then goes idle
        ended     // the audio thread played the last sample; the reader reports it
    };

    // [all threads]
    std::atomic<State> state { State::idle };
    std::atomic<bool> allRead { false };
    std::atomic<std::int64_t> framesPlayed { 0 };
    std::atomic<std::int64_t> dryBlocks { 0 };
    std::atomic<double> startSeconds { 0.0 };
    std::atomic<double> playRate { 0.0 };
    std::atomic<double> deviceRate { 0.0 };
    std::atomic<int> fadeFrames { 1 };
    std::atomic<int> session { 0 }; // counts the takes started
    std::atomic<bool> endedToReport { false };
    AudioThreadPresence presence;

    juce::AbstractFifo ring { ringFrames };
    juce::AudioBuffer<float> ringBuffer { 2, ringFrames };

    // [audio thread]
    int fadePosition = 0; // steps of the fade: 0 silent, fadeFrames full
    int sessionPlayed = 0;

    // [message thread and reader thread, under sessionLock]
    std::mutex sessionLock;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioBuffer<float> chunk { 2, chunkFrames };
    std::int64_t framesToRead = 0;
    std::uint64_t entriesAtStopCheck = 0;
    int quietChecks = 0;

    juce::TimeSliceThread& thread;

    int useTimeSlice() override;
    void handleAsyncUpdate() override;

    void endSession();
    void fillRing (int mostFrames);
    void stopNow();

    static_assert (std::atomic<State>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakePlayer)
};
} // namespace corvane::app
