#pragma once

#include "analysis/FrameAnalyser.h"
#include "analysis/PitchReading.h"
#include "analysis/SequencedRecord.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

/** The way from captured samples to published readings: a lock-free FIFO that the audio thread
    fills with one channel, a background thread ("Corvane analysis") that drains it into
    2048-sample frames for the FrameAnalyser, and the records it publishes for every other
    thread. Every buffer is allocated by the constructor; nothing allocates, locks or waits on
    the audio or the analysis thread. */
class AnalysisPipeline final : private juce::TimeSliceClient
{
public:
    static constexpr int fifoCapacity = 32768;
    static constexpr int emptyFifoWaitMs = 5;

    /** What each frame is analysed against, asked for once per frame. [analysis thread] */
    class SettingsSource
    {
    public:
        virtual ~SettingsSource() = default;
        virtual corvane::FrameAnalyser::Settings currentAnalysisSettings() const noexcept = 0;
    };

    /** Publishes the initial reading; analysis starts with start(). Each frame's
        corvane::InputLevel is stored into `inputLevel`, which the owner keeps and must outlive
        the pipeline. */
    AnalysisPipeline (const SettingsSource& settings, const corvane::PitchReading& initialReading,
                      std::atomic<int>& inputLevel);

    /** Leaves the thread, waiting for a running call to return, then stops it. */
    ~AnalysisPipeline() override;

    /** Starts the analysis thread with this pipeline as its only client. */
    void start();

    /** Takes the pipeline off its thread, waiting for a running call to return: from then on
        frames are analysed only when analysePending() is called. */
    void detachFromThread();

    bool isThreadRunning() const noexcept { return analysisThread.isThreadRunning(); }
    juce::String threadName() const { return analysisThread.getThreadName(); }

    //==============================================================================
    /** Queues one block of a multichannel input: the analysed channel is chosen afresh for the
        block (see corvane::chooseAnalysedChannel). When the FIFO is full the newest audio is
        dropped, never the oldest. [audio thread] */
    void capture (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Queues silence in place of a block, for an input that is not there. [audio thread] */
    void captureSilence (int numSamples) noexcept;

    /** The channel the last block was taken from. [audio thread] */
    int analysedChannel() const noexcept { return lastChannel; }

    //==============================================================================
    /** Moves what the FIFO holds, up to the end of the frame, into the frame and analyses and
        publishes it once complete. Returns the milliseconds until the next call is due: 0 while
        samples wait, emptyFifoWaitMs when there were none. [analysis thread] */
    int analysePending() noexcept;

    /** Samples waiting in the FIFO, and gathered into the frame so far. [any thread] */
    int pendingSamples() const noexcept { return sampleFifo.getNumReady(); }
    int samplesGathered() const noexcept { return analyser.samplesGathered(); }
    const float* frameSamples() const noexcept { return analyser.frameSamples(); }

    //==============================================================================
    /** Consistent copies of the latest frame's reading and of the pitch history.
        [any thread, lock-free] */
    corvane::PitchReading latestReading() const noexcept { return publishedReading.load(); }
    corvane::PitchHistory latestHistory() const noexcept { return publishedHistory.load(); }

    /** Publishes a reading as the analysis does. [analysis thread, or anyone once the pipeline
        is detached from its thread] */
    void publishReading (const corvane::PitchReading& reading) noexcept { publishedReading.store (reading); }

    /** Frames analysed since construction. [any thread] */
    int analysedFrameCount() const noexcept { return analysedFrames.load(); }

private:
    const SettingsSource& settings;
    std::atomic<int>& inputLevel; // [analysis thread writes, any thread reads]

    // [audio thread writes, analysis thread reads]
    juce::AbstractFifo sampleFifo { fifoCapacity };
    std::vector<float> fifoBuffer;
    int lastChannel = 0; // [audio thread]

    corvane::FrameAnalyser analyser; // [analysis thread]

    // [analysis thread writes, any thread reads]
    corvane::SequencedRecord<corvane::PitchReading> publishedReading;
    corvane::SequencedRecord<corvane::PitchHistory> publishedHistory;
    std::atomic<int> analysedFrames { 0 };

    juce::TimeSliceThread analysisThread { "Corvane analysis" };

    int useTimeSlice() override { return analysePending(); }
    void writeToFifo (const float* samples, int numSamples) noexcept;
    void publish (const corvane::FrameAnalyser::FrameResult& result) noexcept;

    static_assert (std::atomic<int>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisPipeline)
};
