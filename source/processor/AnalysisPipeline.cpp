/*
 * Carries audio from the capturing thread to the analysis thread through a ring buffer, then
 * publishes each finished frame's results. capture and captureSilence are the writing side and
 * analysePending the reading side; the FIFO's indices are what keep them off the same samples, so
 * each side must have just one caller at a time.
 */
#include "processor/AnalysisPipeline.h"

#include "analysis/ChannelChoice.h"

#include <algorithm>

AnalysisPipeline::AnalysisPipeline (const SettingsSource& settingsSource, const corvane::PitchReading& initialReading,
                                    std::atomic<int>& inputLevelOut)
    : settings (settingsSource)
    , inputLevel (inputLevelOut)
    , fifoBuffer (static_cast<size_t> (fifoCapacity), 0.0f)
{
    publishedReading.store (initialReading);
}

AnalysisPipeline::~AnalysisPipeline()
{
    // Waits for a running analysis call to return before anything it uses goes away.
    detachFromThread();
    // The pipeline is no longer a client here, so no analysis call is left to use up the
    // two-second limit.
    analysisThread.stopThread (2000);
}

void AnalysisPipeline::start()
{
    analysisThread.startThread (juce::Thread::Priority::normal);
    analysisThread.addTimeSliceClient (this, 0);
}

void AnalysisPipeline::detachFromThread()
{
    analysisThread.removeTimeSliceClient (this);
}

//==============================================================================
void AnalysisPipeline::capture (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // The previous choice is passed back in, so the selection can depend on it from block to
    // block.
    lastChannel = corvane::chooseAnalysedChannel (channels, numChannels, numSamples, lastChannel);
    writeToFifo (channels[lastChannel], numSamples);
}

void AnalysisPipeline::writeToFifo (const float* samples, int numSamples) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // The free space may wrap round the buffer's end: 1024 samples written from index 32000 split
    // into 768 and 256. When space is short the sizes shrink, and the tail of the block is not
    // copied.
    sampleFifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    std::copy_n (samples, size1, fifoBuffer.data() + start1);
    std::copy_n (samples + size1, size2, fifoBuffer.data() + start2);
    sampleFifo.finishedWrite (size1 + size2);
}

void AnalysisPipeline::captureSilence (int numSamples) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    sampleFifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    std::fill_n (fifoBuffer.data() + start1, size1, 0.0f);
    std::fill_n (fifoBuffer.data() + start2, size2, 0.0f);
    sampleFifo.finishedWrite (size1 + size2);
}

//==============================================================================
int AnalysisPipeline::analysePending() noexcept
{
    const auto pending = sampleFifo.getNumReady();
    if (pending == 0)
        return emptyFifoWaitMs;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // Reading stops at the frame's end, so surplus samples stay queued for the next call and no
    // frame is overfilled.
    sampleFifo.prepareToRead (std::min (pending, analyser.samplesToCompleteFrame()), start1, size1, start2, size2);
    analyser.gather (fifoBuffer.data() + start1, size1);
    analyser.gather (fifoBuffer.data() + start2, size2);
    sampleFifo.finishedRead (size1 + size2);

    // Settings are fetched only at completion, so a change made midway applies to the whole frame.
    if (analyser.isFrameComplete())
        publish (analyser.analyse (settings.currentAnalysisSettings()));
    return 0;
}

void AnalysisPipeline::publish (const corvane::FrameAnalyser::FrameResult& result) noexcept
{
    inputLevel.store (static_cast<int> (result.inputLevel));
    publishedReading.store (result.reading);
    publishedHistory.store (analyser.history());
    // Counted last, so a thread that sees the new count finds records at least that recent. The
    // stores are separate, so a reading and a history loaded together may come from neighbouring
    // frames.
    analysedFrames.fetch_add (1);
}
