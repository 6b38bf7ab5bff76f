#pragma once

#include "app/audio/AudioThreadPresence.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane::app
{
/** Records the input, block by block as the audio thread hands it over, into a 32-bit float WAV
    file. The audio thread copies each block into a preallocated lock-free FIFO (what does not
    fit is dropped and counted, never waited for); a background thread writes what the FIFO
    holds to the file every few milliseconds and rewrites the file's header every
    headerRefreshSeconds, so a crash or a full disk leaves a valid file with all but the last
    moments. A failed write stops the take: the header is written once more for what was
    written, and the failure is reported.

    Threads: start, stop and the queries on the message thread; push on the audio thread; the
    writing on the given background thread, which must run for a take to be written (and
    finished after stop). The callbacks come on the message thread, from its message loop. */
class TakeRecorder final : private juce::TimeSliceClient, private juce::AsyncUpdater
{
public:
    /** The FIFO's length in frames: about 11 s at 48 kHz, 2.7 s at 192 kHz. */
    static constexpr int fifoFrames = 1 << 19;
    /** A take has one or two channels. */
    static constexpr int maximumChannels = 2;
    /** How often the header is brought up to date with what has been written. */
    static constexpr double headerRefreshSeconds = 0.5;
    /** How long the writer rests between looks at the FIFO. */
    static constexpr int writerPauseMs = 10;

    explicit TakeRecorder (juce::TimeSliceThread& writerThread);
    /** A take still being recorded or finished is finished here, its file complete; no callback
        is called. */
    ~TakeRecorder() override;

    /** Starts a take into a new file (folders must exist). Returns a message for the user when
        it cannot; nothing when it started. Waits for the previous take to be finished, if its
        writer is still on it. [message thread] */
    std::optional<juce::String> start (const juce::File& take, double sampleRate, int numChannels);

    /** The same into a stream of the caller's (which must be able to seek back to the header);
        the file only names the take in reports. [message thread] */
    std::optional<juce::String> start (std::unique_ptr<juce::OutputStream> stream, const juce::File& take,
                                       double sampleRate, int numChannels);

    /** Stops taking samples; the writer writes what is left, finishes the file, then calls
        onFinished. [message thread] */
    void stop();

    /** From start until stop, or until writing failed. [any thread] */
    bool isRecording() const noexcept { return state.load() == State::recording; }

    /** Whether a take's file is still open (being recorded or being finished). [any thread] */
    bool isBusy() const noexcept { return state.load() != State::idle; }

    /** Seconds of the current (or last) take taken from the audio thread so far. [any thread] */
    double recordedSeconds() const noexcept;

    /** Samples per channel of the current (or last) take that found the FIFO full. [any thread] */
    std::int64_t droppedSamples() const noexcept { return dropped.load(); }

    /** The current or last take's file; none before the first. [message thread] */
    juce::File currentTake() const;

    /** The device's sample rate has changed: a take at another rate cannot go on, so the writer
        stops it as failed. [any thread] */
    void deviceRateChanged (double sampleRate) noexcept { deviceRate.store (sampleRate); }

    /** Copies a block's first channels into the FIFO while recording: channel c of the take
        from channel c of the block, silence where the block has fewer channels.
        [audio thread] */
    void push (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept;

    /** Called when a take's file is finished after stop. */
    std::function<void (const juce::File& take)> onFinished;
    /** Called when writing failed and stopped the take; the message is for the user. */
    std::function<void (const juce::File& take, const juce::String& message)> onFailed;

private:
    enum class State
    {
        idle,      // no file open
        recording, // the audio thread fills the FIFO, the writer empties it
        finishing  // the audio thread has been told to stop; the writer closes the file
    };

    struct Report
    {
        juce::File take;
        std::optional<juce::String> failure;
    };

    // [all threads]
    std::atomic<State> state { State::idle };
    std::atomic<int> takeChannels { maximumChannels };
    std::atomic<double> takeRate { 0.0 };
    std::atomic<double> deviceRate { 0.0 };
    std::atomic<std::int64_t> accepted { 0 };
    std::atomic<std::int64_t> dropped { 0 };
    AudioThreadPresence presence;

    // The FIFO: positions written by one side each; the buffer holds one row per channel.
    juce::AbstractFifo fifo { fifoFrames };
    juce::AudioBuffer<float> fifoBuffer { maximumChannels, fifoFrames };

    // [message thread and writer thread, under writerLock]
    mutable std::mutex writerLock;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* fileStream = nullptr; // owned by the writer; for the error it met
    juce::File take;
    double lastHeaderMs = 0.0;

    // [writer thread and message thread, under reportLock]
    std::mutex reportLock;
    std::vector<Report> reports;

    juce::TimeSliceThread& thread;

    int useTimeSlice() override;
    void handleAsyncUpdate() override;

    bool writePending();
    void finishTake (std::optional<juce::String> failure);
    void discardPending() noexcept;
    juce::String failureMessage() const;
    bool waitUntilIdle (int timeoutMs) const;

    static_assert (std::atomic<State>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeRecorder)
};
} // namespace corvane::app
