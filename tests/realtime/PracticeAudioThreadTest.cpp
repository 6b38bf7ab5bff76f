#include "GuiTestSupport.h"
#include "app/audio/PracticeAudio.h"
#include "app/audio/TakeFiles.h"
#include "processor/ProcessorFixture.h"
#include "realtime/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using corvane::app::PracticeAudio;
using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;

struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile ("corvane-realtime-practice");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};

juce::String describe (const realtime::Counts& counts)
{
    return juce::String (counts.allocations) + " allocations, " + juce::String (counts.deallocations) + " frees, " +
           juce::String (counts.locks) + " locks, " + juce::String (counts.waits) + " waits";
}

/** Blocks made before the watch starts, as a host makes them. */
std::vector<juce::AudioBuffer<float>> signalBlocks (int count, int length)
{
    std::vector<juce::AudioBuffer<float>> blocks;
    for (int b = 0; b < count; ++b)
    {
        auto& block = blocks.emplace_back (2, length);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                block.setSample (channel, i, 0.3f * std::sin (0.05f * static_cast<float> (i + b * length + channel)));
    }
    return blocks;
}
} // namespace

// The app's processor with recording, playback and the drone all on: the audio thread's whole
// path through the practice sound, from the first block of a take and of a playback to their
// ends, the drone's fades and glides and the player's fade out, is watched block by block.
TEST (AudioThread, PracticeAudioNeitherAllocatesNorLocks)
{
    ScratchFolder scratch;
    // The first take ends while watched; the second is stopped while watched.
    const auto shortTake = scratch.folder.getChildFile ("short.wav");
    ASSERT_TRUE (writeWav (shortTake, sine (2, 8820, 44100.0, 440.0))); // resampled as it plays
    const auto longTake = scratch.folder.getChildFile ("long.wav");
    ASSERT_TRUE (writeWav (longTake, sine (1, 240000, rate, 330.0)));

    for (const auto length : { 1, 17, 64, 256, 512, 1024, 4096 })
    {
        auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone, rate, 2, 0);
        PracticeAudio practice;
        processor->setAppAudioHook (&practice);
        processor->passesInputThrough = length % 2 == 0; // monitoring on and off

        ASSERT_EQ (practice.startRecording (scratch.folder.getChildFile ("takes")), std::nullopt);
        ASSERT_TRUE (practice.startPlayback (shortTake, 0.0));
        practice.setDrone (true);
        practice.setDroneFifth (true);

        // Changes arrive between blocks as the window makes them; each is lock-free itself.
        const std::vector<std::function<void()>> changes = {
            [&] { practice.setDronePitches (293.66f, 440.0f); },
            [&] { practice.setDroneLevel (-6.0f); },
            [&] { practice.startPlayback (longTake, 1.0); },
            [&] { practice.setDroneFifth (false); },
            [&] { practice.stopPlayback(); },
            [&] { practice.setDrone (false); },
        };

        const auto blockCount = std::max (24, 48000 / length);
        auto blocks = signalBlocks (blockCount, length);
        juce::MidiBuffer midi;
        realtime::Counts counts;
        for (int b = 0; b < blockCount; ++b)
        {
            const auto change = static_cast<std::size_t> (b * static_cast<int> (changes.size()) / blockCount);
            if (b > 0 && change != static_cast<std::size_t> ((b - 1) * static_cast<int> (changes.size()) / blockCount))
                changes[change]();

            realtime::ScopedWatch watch;
            processor->processBlock (blocks[static_cast<std::size_t> (b)], midi);
            const auto blockCounts = watch.counts();
            counts.allocations += blockCounts.allocations;
            counts.deallocations += blockCounts.deallocations;
            counts.locks += blockCounts.locks;
            counts.waits += blockCounts.waits;
        }
        EXPECT_TRUE (counts.isClean()) << "blocks of " << length << ": " << describe (counts);
        EXPECT_GT (practice.recordedSeconds(), 0.0) << "it recorded";
        EXPECT_GT (practice.playbackSeconds(), 1.0) << "the second take played";
        EXPECT_FALSE (practice.isPlaying());

        practice.stopRecording();
        processor->setAppAudioHook (nullptr);
    }
}

// The same path with the recorder's FIFO full and the player's ring run dry, which a stalled
// disk would give: what does not fit is dropped, what is missing is silence, and the audio
// thread still neither allocates nor waits.
TEST (AudioThread, PracticeAudioWithAStalledDiskNeitherAllocatesNorLocks)
{
    ScratchFolder scratch;
    const auto takeToPlay = scratch.folder.getChildFile ("played.wav");
    ASSERT_TRUE (writeWav (takeToPlay, sine (2, 600000, rate, 440.0)));

    juce::TimeSliceThread stalled ("stalled disk"); // never started: nothing is written or read
    corvane::app::TakeRecorder recorder (stalled);
    corvane::app::TakePlayer player (stalled);
    ASSERT_EQ (recorder.start (scratch.folder.getChildFile ("full.wav"), rate, 2), std::nullopt);
    ASSERT_TRUE (player.start (takeToPlay, 0.0, rate));

    auto blocks = signalBlocks (4, 4096);
    realtime::Counts counts;
    {
        realtime::ScopedWatch watch;
        for (int b = 0; b < 200; ++b) // 800k frames: more than the FIFO and the ring hold
        {
            auto& block = blocks[static_cast<std::size_t> (b) % blocks.size()];
            recorder.push (block, 2);
            player.addTo (block, 2);
        }
        counts = watch.counts();
    }
    EXPECT_TRUE (counts.isClean()) << describe (counts);
    EXPECT_GT (recorder.droppedSamples(), 0);
    EXPECT_GT (player.underruns(), 0);
    recorder.stop();
}
