/*
 * Drives the analysis pipeline directly, without a processor around it. Samples go in through
 * capture, wait in a queue, are gathered into frames of 2048 and come out as a reading, a history
 * entry and an input level. Except in the last test the pipeline is detached from its thread, so
 * frames are analysed only when the test asks and every count is exact. The settings come from a
 * source that the test can change between frames.
 */
#include "processor/AnalysisPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** Settings the test changes between frames; counts how often they are asked for. */
struct TestSettings final : AnalysisPipeline::SettingsSource
{
    std::atomic<int> rootNote { 60 };
    // Mutable because the count goes up inside a const method, and atomic because the pipeline's
    // own thread may be the caller.
    mutable std::atomic<int> asked { 0 };

    corvane::FrameAnalyser::Settings currentAnalysisSettings() const noexcept override
    {
        ++asked;
        corvane::FrameAnalyser::Settings settings;
        settings.rootNote = rootNote.load();
        settings.scale = corvane::Scale::chromatic;
        settings.sampleRate = sampleRate;
        return settings;
    }
};

std::vector<float> sine (double hz, int length, float amplitude = 0.5f)
{
    std::vector<float> samples (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t> (i)] =
            amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate));
    return samples;
}

struct DetachedPipeline
{
    // The settings and the level must stay above the pipeline, which is given both and uses them
    // later: members are destroyed in reverse order, so the pipeline goes first.
    TestSettings settings;
    std::atomic<int> inputLevel { static_cast<int> (corvane::InputLevel::silent) };
    AnalysisPipeline pipeline { settings, corvane::PitchReading {}, inputLevel };

    DetachedPipeline() { pipeline.detachFromThread(); }

    void captureMono (const std::vector<float>& samples)
    {
        const float* channels[] = { samples.data() };
        pipeline.capture (channels, 1, static_cast<int> (samples.size()));
    }

    void analyseAll()
    {
        // Zero means that more may be waiting, and any other result is the wait once the queue is
        // empty. A call completes one frame at most, hence the loop.
        while (pipeline.analysePending() == 0)
        {
        }
    }
};
} // namespace

TEST (AnalysisPipeline, FramesTheQueuedSamplesAndAnalysesEachAgainstTheSettingsOfItsTime)
{
    DetachedPipeline fixture;
    auto& pipeline = fixture.pipeline;

    // One and a half frames of A4: one frame analysed, the rest waits in the frame.
    fixture.captureMono (sine (440.0, 3072));
    EXPECT_EQ (pipeline.pendingSamples(), 3072);
    EXPECT_EQ (pipeline.analysePending(), 0);
    EXPECT_EQ (pipeline.analysedFrameCount(), 1) << "the first call completes one frame and stops there";
    // 3072 - 2048 = 1024 samples are left in the queue; the call does not start on the next frame.
    EXPECT_EQ (pipeline.pendingSamples(), 1024);
    fixture.analyseAll();
    // The half frame has left the queue but is held in the frame, which is why the next call finds
    // nothing to do.
    EXPECT_EQ (pipeline.samplesGathered(), 1024);
    EXPECT_EQ (pipeline.analysePending(), AnalysisPipeline::emptyFifoWaitMs);

    const auto first = pipeline.latestReading();
    // An assertion that ends the test, since the next line reads through the optional.
    ASSERT_TRUE (first.nearestNote.has_value());
    EXPECT_EQ (first.nearestNote->midiNote, 69);
    EXPECT_EQ (first.rootNote, 60);
    EXPECT_EQ (fixture.inputLevel.load(), static_cast<int> (corvane::InputLevel::loudEnough));

    // The root changes between frames: the next frame is related to the new one.
    fixture.settings.rootNote = 57;
    // These 1024 samples join the 1024 already gathered and complete the second frame, which takes
    // the root set just before it is analysed.
    fixture.captureMono (sine (440.0, 1024));
    fixture.analyseAll();
    EXPECT_EQ (pipeline.analysedFrameCount(), 2);
    EXPECT_EQ (fixture.settings.asked.load(), 2) << "asked once per frame";
    EXPECT_EQ (pipeline.latestReading().rootNote, 57);
    EXPECT_EQ (pipeline.latestHistory().count, 2);
}

TEST (AnalysisPipeline, AFullQueueDropsTheNewestAudioAndSilenceIsQueuedAsZeros)
{
    DetachedPipeline fixture;
    auto& pipeline = fixture.pipeline;

    std::vector<float> ramp (AnalysisPipeline::fifoCapacity + 100);
    // Each value is its own index, so a sample that is lost or out of place shows up by value.
    // Whole numbers of this size are exact in a float.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i);
    fixture.captureMono (ramp);
    ASSERT_EQ (pipeline.pendingSamples(), AnalysisPipeline::fifoCapacity - 1) << "one slot stays free";

    pipeline.analysePending();
    const auto* frame = pipeline.frameSamples();
    EXPECT_EQ (frame[0], 0.0f) << "the oldest sample is kept";
    EXPECT_EQ (frame[2047], 2047.0f);

    DetachedPipeline silent;
    // 100 ones and 1948 zeros make exactly one frame of 2048, so silence must take up queue space
    // like audio for the frame to complete.
    silent.captureMono (std::vector<float> (100, 1.0f));
    silent.pipeline.captureSilence (1948);
    silent.pipeline.analysePending();
    EXPECT_EQ (silent.pipeline.frameSamples()[99], 1.0f);
    EXPECT_EQ (silent.pipeline.frameSamples()[100], 0.0f);
    EXPECT_EQ (silent.pipeline.analysedFrameCount(), 1);
}

TEST (AnalysisPipeline, TakesEachBlockFromItsLoudestChannel)
{
    DetachedPipeline fixture;
    const auto quiet = sine (440.0, 512, 0.01f);
    const auto loud = sine (440.0, 512, 0.5f);
    const float* louderSecond[] = { quiet.data(), loud.data() };
    fixture.pipeline.capture (louderSecond, 2, 512);
    EXPECT_EQ (fixture.pipeline.analysedChannel(), 1);

    fixture.pipeline.analysePending();
    // 512 samples do not complete a frame, yet the part gathered so far can already be read.
    EXPECT_EQ (fixture.pipeline.frameSamples()[100], loud[100]);
}

TEST (AnalysisPipeline, ItsThreadAnalysesWithoutBeingAskedAndStopsWhenDetached)
{
    // Declared before the pipeline so that they outlive it and its thread.
    TestSettings settings;
    std::atomic<int> inputLevel { 0 };
    AnalysisPipeline pipeline (settings, corvane::PitchReading {}, inputLevel);
    pipeline.start();
    EXPECT_TRUE (pipeline.isThreadRunning());
    EXPECT_EQ (pipeline.threadName(), "Corvane analysis");

    const auto tone = sine (440.0, 2048);
    const float* channels[] = { tone.data() };
    pipeline.capture (channels, 1, 2048);
    // Waits for what it means to wait for; a slow machine only makes it wait longer.
    while (pipeline.analysedFrameCount() < 1)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // From here nothing takes samples from the queue, so the second block must stay there whole.
    pipeline.detachFromThread();
    pipeline.capture (channels, 1, 2048);
    // Gives a thread that was still running the time to take the block, which would make the two
    // checks below fail.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (pipeline.analysedFrameCount(), 1) << "a detached pipeline waits to be asked";
    EXPECT_EQ (pipeline.pendingSamples(), 2048);
}
