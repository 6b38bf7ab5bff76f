/*
 * Follows audio through the whole processor, from processed blocks to the frame and the published
 * reading. Most tests stop the analysis thread and call useTimeSlice themselves, which makes queue
 * and frame fill levels exact after every step; the last test leaves the thread running.
 * Processing a block only queues samples from the chosen bus and channel, and a time slice moves
 * them into a frame of 2048 and analyses it once it is full. Queue, frame and channel choice
 * persist from block to block, so the order of the calls within a test matters.
 */
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace testing_support;

namespace
{
constexpr int capacity = CorvanepluginAudioProcessor::fifoCapacity;

/** A processor whose analysis runs only when the test calls useTimeSlice. */
std::unique_ptr<CorvanepluginAudioProcessor> makeManualProcessor (int mainChannels = 2, int sidechainChannels = 0)
{
    auto processor = makeProcessor (48000.0, mainChannels, sidechainChannels);
    // The thread must be gone before any audio is queued, or it would take samples between a
    // test's steps and change the counts.
    ProcessorTestAccess::stopAnalysisThread (*processor);
    return processor;
}

/** Fills every channel with its own ramp, value = channelOffset * (ch + 1) + start + i. */
juce::AudioBuffer<float> rampBlock (int numChannels, int numSamples, float start, float channelOffset = 100000.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Channels lie 100000 apart, more than the length of the blocks used here, so a value tells
    // both its channel and its position. All values stay below 2^24 and are exact in a float.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, channelOffset * static_cast<float> (ch + 1) + start + static_cast<float> (i));
    return buffer;
}

void feed (CorvanepluginAudioProcessor& processor, int totalSamples, int blockSize)
{
    // The last block is cut to what is left: 20580 samples in blocks of 480 are 42 full blocks and
    // one of 420.
    for (int done = 0; done < totalSamples; done += blockSize)
        processSilence (processor, std::min (blockSize, totalSamples - done));
}
} // namespace

TEST (Capture, FramingTakesAtMostOneFramePerCall)
{
    auto processor = makeManualProcessor();
    feed (*processor, 3000, 500);
    ASSERT_EQ (ProcessorTestAccess::pendingSamples (*processor), 3000);

    // Takes 2048 of the 3000 samples, leaving 952. The frame counts as empty again as soon as it
    // has been analysed.
    EXPECT_EQ (ProcessorTestAccess::useTimeSlice (*processor), 0);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 1);
    EXPECT_EQ (ProcessorTestAccess::pendingSamples (*processor), 952);
    EXPECT_EQ (ProcessorTestAccess::frameFill (*processor), 0);

    // Moving a part frame also returns 0, although nothing was analysed; only a call that finds
    // the queue empty returns a wait.
    EXPECT_EQ (ProcessorTestAccess::useTimeSlice (*processor), 0);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 1);
    EXPECT_EQ (ProcessorTestAccess::frameFill (*processor), 952);
    EXPECT_EQ (ProcessorTestAccess::pendingSamples (*processor), 0);

    EXPECT_EQ (ProcessorTestAccess::useTimeSlice (*processor), 5);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 1);

    // 952 + 1096 = 2048, exactly the rest of the frame.
    feed (*processor, 1096, 1096);
    EXPECT_EQ (ProcessorTestAccess::useTimeSlice (*processor), 0);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 2);
}

TEST (Capture, OneSampleBlocksCompleteAFrameAfter2048)
{
    auto processor = makeManualProcessor();
    // Every sample is queued and gathered on its own, so the fill has to be carried over 2047
    // calls without the frame being analysed early.
    for (int i = 0; i < 2047; ++i)
    {
        processSilence (*processor, 1);
        ProcessorTestAccess::useTimeSlice (*processor);
    }
    EXPECT_EQ (processor->getAnalysedFrameCount(), 0);
    EXPECT_EQ (ProcessorTestAccess::frameFill (*processor), 2047);

    processSilence (*processor, 1);
    EXPECT_EQ (ProcessorTestAccess::useTimeSlice (*processor), 0);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 1);
}

TEST (Capture, FullFifoDropsTheNewestAudio)
{
    auto processor = makeManualProcessor (1);

    // Leave the frame 67 samples short of complete, so that one call later frees exactly 67.
    feed (*processor, 2048 - 67, 2048);
    ProcessorTestAccess::useTimeSlice (*processor);
    ASSERT_EQ (ProcessorTestAccess::frameFill (*processor), 2048 - 67);

    // The capacity is 32768, so 32767 samples go in: seven blocks of 4096 and one of 4095. The
    // 1981 samples in the frame are no longer in the queue and take no room there.
    feed (*processor, capacity - 1, 4096);
    ASSERT_EQ (ProcessorTestAccess::pendingSamples (*processor), capacity - 1) << "one slot stays free";

    // Offered to a full queue, this block must vanish entirely; if any of it were kept, the
    // drained samples checked below would not be the silence and the second block expected there.
    auto first = rampBlock (1, 64, 1.0f);
    process (*processor, first);
    EXPECT_EQ (ProcessorTestAccess::pendingSamples (*processor), capacity - 1) << "a full FIFO takes nothing";

    // The frame takes the 67 samples it lacks, and 32767 - 67 = 32700 remain.
    ProcessorTestAccess::useTimeSlice (*processor);
    ASSERT_EQ (ProcessorTestAccess::pendingSamples (*processor), 32700);

    // Only 67 of the 512 samples find room. They must be the first ones, since the newest audio is
    // what gets dropped.
    auto block = rampBlock (1, 512, 1.0f);
    process (*processor, block);
    EXPECT_EQ (ProcessorTestAccess::pendingSamples (*processor), capacity - 1);

    // Drain: the last 67 samples to arrive are the first 67 of the block, in order.
    while (ProcessorTestAccess::pendingSamples (*processor) > 0)
        ProcessorTestAccess::useTimeSlice (*processor);
    // 32767 samples are 15 full frames and 2047 over, so the tail of the queue can still be read
    // in the unfinished frame.
    ASSERT_EQ (ProcessorTestAccess::frameFill (*processor), (capacity - 1) % 2048);
    const auto* frame = ProcessorTestAccess::frame (*processor);
    const auto end = ProcessorTestAccess::frameFill (*processor);
    for (int i = 0; i < 67; ++i)
        EXPECT_EQ (frame[end - 67 + i], block.getSample (0, i)) << i;
    // The sample just before the block is from the silence fed earlier, so nothing of the first
    // block slipped in.
    EXPECT_EQ (frame[end - 68], 0.0f);
}

TEST (Capture, SamplesOfTheChosenBusAndChannelArriveUnchanged)
{
    struct Case
    {
        int mainChannels;
        int sidechainChannels;
        int source;
        int expectedBufferChannel; // -1: silence
    };
    // Buffer channels count through the main bus first and then the side-chain: with 2 + 2
    // channels and source 1, the louder side-chain channel is buffer channel 3.
    const Case cases[] = {
        { 2, 0, 0, 1 },  { 1, 0, 0, 0 }, { 2, 2, 0, 1 },  { 2, 2, 1, 3 },
        { 2, 1, 1, 2 },  { 1, 2, 1, 2 }, { 2, 0, 1, -1 }, // side-chain chosen but disabled: silence
        { 1, 0, 1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.mainChannels << "+" << c.sidechainChannels << " source " << c.source);
        // A new processor for each row, so that neither the channel choice nor a part frame
        // carries over from the row before.
        auto processor = makeManualProcessor (c.mainChannels, c.sidechainChannels);
        processor->audioInputSource = corvane::settings::AudioInputSource { c.source };

        // Each channel has four times the energy of the one before, so the last channel of
        // the chosen bus wins.
        juce::AudioBuffer<float> block (c.mainChannels + c.sidechainChannels, 2048);
        // The ramp runs from 1 to just under 1.5 and is doubled for each channel. Scaling by a
        // power of two is exact, so the comparison can ask for equal values, and distinct samples
        // reveal any shift.
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < 2048; ++i)
                block.setSample (ch, i, std::ldexp (1.0f + static_cast<float> (i) / 4096.0f, ch));
        // Copied before processing, because the processor works on the buffer in place.
        const juce::AudioBuffer<float> original (block);
        process (*processor, block);
        // Ends the test if no frame was completed, as the samples read below would then mean
        // nothing.
        ASSERT_EQ (ProcessorTestAccess::useTimeSlice (*processor), 0);
        ASSERT_EQ (processor->getAnalysedFrameCount(), 1);

        const auto* frame = ProcessorTestAccess::frame (*processor);
        for (int i = 0; i < 2048; ++i)
        {
            const auto expected = c.expectedBufferChannel < 0 ? 0.0f : original.getSample (c.expectedBufferChannel, i);
            ASSERT_EQ (frame[i], expected) << "sample " << i;
        }
    }
}

TEST (Capture, ChoiceFollowsTheLoudestChannelAcrossBlocks)
{
    auto processor = makeManualProcessor (2);
    juce::AudioBuffer<float> block (2, 256);

    // Constant levels make the energy ratio of the channels simply the square of the level ratio.
    // The choice made by one block is the starting point of the next.
    const auto playBlock = [&] (float left, float right)
    {
        for (int i = 0; i < 256; ++i)
        {
            block.setSample (0, i, left);
            block.setSample (1, i, right);
        }
        process (*processor, block);
        return ProcessorTestAccess::analysedChannel (*processor);
    };

    EXPECT_EQ (playBlock (0.0f, 0.1f), 1) << "a silent left loses at once";
    EXPECT_EQ (playBlock (0.13f, 0.1f), 1) << "1.69 times the energy is not enough";
    // 0.15 against 0.1 is 2.25 times the energy, enough to switch, where 1.69 was not. The margin
    // keeps two similar channels from swapping on every block.
    EXPECT_EQ (playBlock (0.15f, 0.1f), 0);
    // With no energy in either channel there is no reason to switch, so the choice made before
    // stays.
    EXPECT_EQ (playBlock (0.0f, 0.0f), 0);

    processor->audioInputSource =
        corvane::settings::AudioInputSource::sidechain; // no side-chain: silence, and the choice stays
    EXPECT_EQ (playBlock (0.0f, 0.5f), 0);
}

TEST (Capture, AnalysisPublishesLevelAndReadingPerFrame)
{
    auto processor = makeManualProcessor (1);
    // Silence is analysed like other audio: it publishes a level and adds to the history, but has
    // no frequency.
    processSilence (*processor, 2048);
    ProcessorTestAccess::useTimeSlice (*processor);
    EXPECT_EQ (processor->inputLevel.load(), static_cast<int> (corvane::InputLevel::silent));
    EXPECT_EQ (processor->latestHistory().count, 1);
    EXPECT_FALSE (processor->latestReading().frequencyHz.has_value());

    juce::AudioBuffer<float> sine (1, 2048);
    for (int i = 0; i < 2048; ++i)
        sine.setSample (
            0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * static_cast<float> (i) / 48000.0f));
    // The frame before was complete, so this one holds nothing but the tone.
    process (*processor, sine);
    ProcessorTestAccess::useTimeSlice (*processor);

    EXPECT_EQ (processor->inputLevel.load(), static_cast<int> (corvane::InputLevel::loudEnough));
    const auto reading = processor->latestReading();
    ASSERT_TRUE (reading.frequencyHz.has_value());
    EXPECT_NEAR (*reading.frequencyHz, 440.0f, 0.5f);
    ASSERT_TRUE (reading.nearestNote.has_value());
    EXPECT_EQ (reading.nearestNote->midiNote, 69);
    EXPECT_NEAR (reading.peak, 0.5f, 1.0e-3f);
    EXPECT_EQ (processor->latestHistory().count, 2);

    juce::AudioBuffer<float> quiet (sine);
    // The peak drops to 0.5 * 0.02 = 0.01: above silence, but not enough for a pitch. The
    // frequency found in the frame before must not linger in the new reading.
    quiet.applyGain (0.02f);
    process (*processor, quiet);
    ProcessorTestAccess::useTimeSlice (*processor);
    EXPECT_EQ (processor->inputLevel.load(), static_cast<int> (corvane::InputLevel::tooQuiet));
    EXPECT_FALSE (processor->latestReading().frequencyHz.has_value());
}

TEST (Capture, AnalysisThreadWorksOffTheBacklogByItself)
{
    auto processor = makeProcessor (48000.0, 2);
    // 20580 samples fit into the queue of 32767 even if the thread has not run yet, so a slow
    // thread cannot cause dropped audio here.
    feed (*processor, 10 * 2048 + 100, 480);

    // Polls for about five seconds at most, so a thread that never runs fails the check below
    // instead of hanging the test.
    for (int wait = 0; wait < 1000 && processor->getAnalysedFrameCount() < 10; ++wait)
        juce::Thread::sleep (5);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 10);
    // Leaves time for several more turns of the thread, whose wait on an empty queue is 5 ms.
    juce::Thread::sleep (30);
    EXPECT_EQ (processor->getAnalysedFrameCount(), 10) << "a part frame is not analysed";
}
