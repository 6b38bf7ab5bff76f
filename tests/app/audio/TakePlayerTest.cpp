#include "app/audio/TakePlayer.h"
#include "GuiTestSupport.h"
#include "app/audio/MeasuredFrequency.h"
#include "app/audio/TakeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using corvane::app::TakePlayer;
using namespace testing_support;

namespace
{
constexpr double deviceRate = 48000.0;

struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile ("corvane-player");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};

struct PlayerFixture
{
    juce::TimeSliceThread thread { "test reader" };
    TakePlayer player { thread };
    int endings = 0;

    PlayerFixture()
    {
        player.onEnded = [this] { ++endings; };
        thread.startThread();
    }
};

/** What the output carried over a run of blocks, one row per output channel. */
struct Output
{
    std::vector<std::vector<float>> channels;
};

/** Pulls blocks from the player as the audio thread would, each onto a block that already
    holds `under` (the monitored input or silence), and keeps what it added. Before each block
    it waits for the reader to have read the block ahead, as a running device's timing gives it
    time to, so the comparison is of content, not of the machine's speed. */
Output play (TakePlayer& player, int numOutputs, int blockLength, std::size_t expectedFrames, float under = 0.0f,
             int extraBlocks = 4)
{
    Output output;
    output.channels.assign (static_cast<std::size_t> (numOutputs), {});
    juce::AudioBuffer<float> block (numOutputs, blockLength);
    const auto blocks = static_cast<int> ((expectedFrames + static_cast<std::size_t> (blockLength) - 1) /
                                          static_cast<std::size_t> (blockLength)) +
                        extraBlocks;
    for (int b = 0; b < blocks; ++b)
    {
        const auto done = output.channels.front().size();
        const auto wanted = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockLength),
                                                                     expectedFrames - std::min (expectedFrames, done)));
        pumpMessagesUntil ([&] { return ! player.isPlaying() || player.framesBuffered() >= wanted; }, 5000);
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), under, blockLength);
        player.addTo (block, numOutputs);
        for (int channel = 0; channel < numOutputs; ++channel)
            for (int i = 0; i < blockLength; ++i)
                output.channels[static_cast<std::size_t> (channel)].push_back (block.getSample (channel, i) - under);
    }
    return output;
}

int fadeFrames (double rate)
{
    return static_cast<int> (std::lround (TakePlayer::fadeSeconds * rate));
}

/** Checks that the output played the file's frames from firstFrame on: faded in over the fade
    (of which the audio thread had played framesBefore already), then the file's samples
    exactly (or within a tolerance), then silence. */
void expectPlayed (const Output& output, const Samples& file, std::size_t firstFrame, const std::string& what,
                   std::size_t framesBefore = 0, float tolerance = 0.0f)
{
    const auto frames = file.frames() - firstFrame;
    const auto fade = static_cast<std::size_t> (fadeFrames (deviceRate));
    for (std::size_t channel = 0; channel < output.channels.size(); ++channel)
    {
        const auto& played = output.channels[channel];
        const auto& source = file.channels[std::min (channel, file.channels.size() - 1)];
        ASSERT_GE (played.size(), frames) << what;
        std::size_t wrong = 0;
        std::size_t firstWrong = frames;
        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto step = framesBefore + i + 1;
            const auto gain = step >= fade ? 1.0f : static_cast<float> (step) / static_cast<float> (fade);
            if (std::abs (played[i] - gain * source[firstFrame + i]) > tolerance)
            {
                ++wrong;
                firstWrong = std::min (firstWrong, i);
            }
        }
        EXPECT_EQ (wrong, 0u) << what << ", channel " << channel << ": first wrong at " << firstWrong;
        EXPECT_TRUE (std::all_of (played.begin() + static_cast<std::ptrdiff_t> (frames), played.end(),
                                  [] (float sample) { return sample == 0.0f; }))
            << what << ": silence after the end";
    }
}
} // namespace

TEST (TakePlayer, PlaysTheTakesSamplesInOrderFromTheStartOrAnyTime)
{
    struct Case
    {
        const char* what;
        int fileChannels;
        int outputs;
        int blockLength;
        double fromSeconds;
        std::size_t firstFrame;
        float under = 0.0f;
    };
    const Case cases[] = {
        { "stereo from the start", 2, 2, 512, 0.0, 0 },
        { "stereo in blocks of 1", 2, 2, 1, 1.1, 52800 },
        { "stereo in long blocks", 2, 2, 4096, 0.0, 0 },
        { "from a time", 2, 2, 480, 1.25, 60000 },
        { "from between two samples: the earlier", 2, 2, 256, 1.000001, 48000 },
        { "mono on both outputs", 1, 2, 333, 0.5, 24000 },
        { "stereo to one output", 2, 1, 512, 0.0, 0 },
        // Added to what the output held (the monitored input): that stays.
        { "over the monitored input", 2, 2, 512, 0.0, 0, 0.25f },
    };
    for (const auto& c : cases)
    {
        ScratchFolder scratch;
        const auto file = scratch.folder.getChildFile ("take.wav");
        // Longer than the ring, so the reader has to keep it filled.
        const auto samples = awkwardSamples (c.fileChannels, 120000, deviceRate, c.fileChannels);
        ASSERT_TRUE (writeWav (file, samples));

        PlayerFixture fixture;
        ASSERT_TRUE (fixture.player.start (file, c.fromSeconds, deviceRate)) << c.what;
        EXPECT_TRUE (fixture.player.isPlaying());
        EXPECT_DOUBLE_EQ (fixture.player.playheadSeconds(), static_cast<double> (c.firstFrame) / deviceRate);

        const auto output = play (fixture.player, c.outputs, c.blockLength, samples.frames() - c.firstFrame, c.under);
        expectPlayed (output, samples, c.firstFrame, c.what, 0, c.under == 0.0f ? 0.0f : 1.0e-6f);
        EXPECT_EQ (fixture.player.underruns(), 0) << c.what;

        EXPECT_FALSE (fixture.player.isPlaying()) << c.what;
        EXPECT_DOUBLE_EQ (fixture.player.playheadSeconds(), static_cast<double> (samples.frames()) / deviceRate)
            << c.what << ": the playhead at the end";
        ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.endings > 0; }, 5000)) << c.what;
        pumpMessagesFor (20);
        EXPECT_EQ (fixture.endings, 1) << c.what;
    }
}

TEST (TakePlayer, ThePlayheadMovesWithWhatWasPlayed)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (file, awkwardSamples (2, 96000, deviceRate)));
    PlayerFixture fixture;
    ASSERT_TRUE (fixture.player.start (file, 0.5, deviceRate));
    juce::AudioBuffer<float> block (2, 480);
    for (int b = 1; b <= 10; ++b)
    {
        pumpMessagesUntil ([&] { return fixture.player.framesBuffered() >= 480; }, 5000);
        block.clear();
        fixture.player.addTo (block, 2);
        EXPECT_DOUBLE_EQ (fixture.player.playheadSeconds(), 0.5 + b * 0.01);
    }
}

TEST (TakePlayer, ResamplesATakeOfAnotherRate)
{
    struct Case
    {
        double fileRate;
        int fileChannels;
    };
    for (const auto& c : { Case { 44100.0, 2 }, Case { 96000.0, 1 }, Case { 22050.0, 2 } })
    {
        const auto what = std::to_string (c.fileRate) + " Hz, " + std::to_string (c.fileChannels) + " channels";
        ScratchFolder scratch;
        const auto file = scratch.folder.getChildFile ("take.wav");
        const auto seconds = 1.5;
        const auto fileFrames = static_cast<int> (seconds * c.fileRate);
        ASSERT_TRUE (writeWav (file, sine (c.fileChannels, fileFrames, c.fileRate, 441.0)));

        PlayerFixture fixture;
        ASSERT_TRUE (fixture.player.start (file, 0.0, deviceRate)) << what;
        const auto expectedFrames = static_cast<std::size_t> (seconds * deviceRate);
        const auto output = play (fixture.player, 2, 512, expectedFrames);

        // The same time at the device's rate: the same pitch and the same length.
        const auto& left = output.channels[0];
        const auto lastSounding = static_cast<std::size_t> (std::distance (
            left.begin(), std::find_if (left.rbegin(), left.rend(), [] (float s) { return s != 0.0f; }).base()));
        EXPECT_NEAR (static_cast<double> (lastSounding), static_cast<double> (expectedFrames), 4.0) << what;
        EXPECT_NEAR (measuredFrequency (left, 4800, expectedFrames - 4800, deviceRate), 441.0, 0.05) << what;
        EXPECT_NEAR (*std::max_element (left.begin() + 4800, left.begin() + 48000), 0.5f, 0.01f) << what;
        EXPECT_EQ (output.channels[0], output.channels[1]) << what << ": the same on both";
        EXPECT_DOUBLE_EQ (fixture.player.playheadSeconds(), static_cast<double> (expectedFrames) / deviceRate) << what;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.endings == 1; }, 5000)) << what;
    }
}

TEST (TakePlayer, StopsWithAShortFadeAndNoEndingCall)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (file, sine (2, 96000, deviceRate, 220.0, 0.8f)));
    PlayerFixture fixture;
    ASSERT_TRUE (fixture.player.start (file, 0.0, deviceRate));

    const auto before = play (fixture.player, 2, 256, 256 * 40, 0.0f, 0);
    fixture.player.stop();
    EXPECT_FALSE (fixture.player.isPlaying()) << "at once";
    const auto stoppedAt = fixture.player.playheadSeconds();
    const auto after = play (fixture.player, 2, 256, 256 * 20, 0.0f, 0);

    // Steps from sample to sample no larger than the sine's own, across the start, the stop
    // and the fade; then silence.
    std::vector<float> whole = before.channels[0];
    whole.insert (whole.end(), after.channels[0].begin(), after.channels[0].end());
    float largestStep = std::abs (whole.front());
    for (std::size_t i = 1; i < whole.size(); ++i)
        largestStep = std::max (largestStep, std::abs (whole[i] - whole[i - 1]));
    const auto sineStep = static_cast<float> (0.8 * 2.0 * juce::MathConstants<double>::pi * 220.0 / deviceRate);
    // (The fade's own slope adds a little to the sine's.)
    EXPECT_LE (largestStep, sineStep * 1.05f);

    const auto fade = static_cast<std::size_t> (fadeFrames (deviceRate));
    EXPECT_NE (after.channels[0][fade / 2], 0.0f) << "still fading";
    EXPECT_TRUE (std::all_of (after.channels[0].begin() + static_cast<std::ptrdiff_t> (fade), after.channels[0].end(),
                              [] (float s) { return s == 0.0f; }))
        << "silent once faded";
    EXPECT_NEAR (fixture.player.playheadSeconds(), stoppedAt + static_cast<double> (fade) / deviceRate,
                 256.0 / deviceRate)
        << "the playhead stops where the fade ended";
    pumpMessagesFor (50);
    EXPECT_EQ (fixture.endings, 0);
}

TEST (TakePlayer, ANewStartReplacesWhatPlays)
{
    ScratchFolder scratch;
    const auto first = scratch.folder.getChildFile ("first.wav");
    const auto second = scratch.folder.getChildFile ("second.wav");
    ASSERT_TRUE (writeWav (first, sine (2, 96000, deviceRate, 300.0)));
    const auto secondSamples = awkwardSamples (2, 20000, deviceRate, 5);
    ASSERT_TRUE (writeWav (second, secondSamples));

    PlayerFixture fixture;
    ASSERT_TRUE (fixture.player.start (first, 0.0, deviceRate));
    // The audio runs on a thread of its own, as a device's would, while the message thread
    // starts the second take: the first fades out there before the second begins.
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            while (running)
            {
                block.clear();
                fixture.player.addTo (block, 2);
                juce::Thread::sleep (1);
            }
        });
    juce::Thread::sleep (30);
    ASSERT_TRUE (fixture.player.start (second, 0.0, deviceRate));
    running = false;
    audio.join();

    // Whatever the audio thread took of the second take meanwhile, it began faded in at its
    // start; from here the player goes on with the second take and nothing of the first.
    const auto played = fixture.player.playheadSeconds();
    const auto firstFrame = static_cast<std::size_t> (std::lround (played * deviceRate));
    EXPECT_LT (played, 0.1);
    const auto output = play (fixture.player, 2, 512, secondSamples.frames() - firstFrame);
    expectPlayed (output, secondSamples, firstFrame, "the second take", firstFrame);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.endings == 1; }, 5000));
}

TEST (TakePlayer, RefusesWhatItCannotPlay)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (file, awkwardSamples (2, 48000, deviceRate)));
    const auto notAudio = scratch.folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not a sound"));

    PlayerFixture fixture;
    struct Case
    {
        const char* what;
        juce::File file;
        double fromSeconds;
        double rate;
        bool plays;
    };
    const Case cases[] = {
        { "the last sample", file, 47999.0 / deviceRate, deviceRate, true },
        { "at the end", file, 1.0, deviceRate, false },
        { "past the end", file, 7.0, deviceRate, false },
        { "before the start: from the start", file, -3.0, deviceRate, true },
        { "not a number", file, std::nan (""), deviceRate, false },
        { "no device", file, 0.0, 0.0, false },
        { "no file", scratch.folder.getChildFile ("missing.wav"), 0.0, deviceRate, false },
        { "not audio", notAudio, 0.0, deviceRate, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (fixture.player.start (c.file, c.fromSeconds, c.rate), c.plays) << c.what;
        EXPECT_EQ (fixture.player.isPlaying(), c.plays) << c.what;
        fixture.player.stop();
    }
}

TEST (TakePlayer, ADeviceThatStoppedDoesNotHoldUpTheNextStart)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("take.wav");
    const auto samples = awkwardSamples (2, 48000, deviceRate);
    ASSERT_TRUE (writeWav (file, samples));
    PlayerFixture fixture;
    ASSERT_TRUE (fixture.player.start (file, 0.0, deviceRate));
    play (fixture.player, 2, 512, 512 * 10, 0.0f, 0); // faded in fully
    fixture.player.stop();                            // then the audio stops: the fade out never happens

    // The reader gives up on the fade by itself, and a start does not wait for it for long;
    // the new take fades in from silence all the same.
    ASSERT_TRUE (fixture.player.start (file, 0.0, deviceRate));
    const auto output = play (fixture.player, 2, 512, samples.frames());
    expectPlayed (output, samples, 0, "after a stop without audio");
}

TEST (TakePlayer, AChangeOfTheDevicesRateStopsPlayback)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (file, awkwardSamples (2, 96000, deviceRate)));
    PlayerFixture fixture;
    ASSERT_TRUE (fixture.player.start (file, 0.0, deviceRate));
    fixture.player.deviceRateChanged (deviceRate);
    pumpMessagesFor (30);
    EXPECT_TRUE (fixture.player.isPlaying());
    fixture.player.deviceRateChanged (44100.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! fixture.player.isPlaying(); }, 5000));
}
