#include "app/audio/PracticeAudio.h"
#include "GuiTestSupport.h"
#include "app/audio/TakeFiles.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using corvane::app::PracticeAudio;
using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;

struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile ("corvane-practice");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};

/** The app's processor (silent output until monitoring is on) with the practice sound
    installed as the app's holder installs it. */
struct AppFixture
{
    std::unique_ptr<CorvanepluginAudioProcessor> processor =
        makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone, rate);
    PracticeAudio practice;
    std::vector<juce::File> recorded;
    int playbackEndings = 0;

    AppFixture()
    {
        practice.onTakeRecorded = [this] (const juce::File& take) { recorded.push_back (take); };
        practice.onPlaybackEnded = [this] { ++playbackEndings; };
        processor->setAppAudioHook (&practice);
    }

    ~AppFixture() { processor->setAppAudioHook (nullptr); }
};

/** Runs samples through the processor in blocks and returns what its output carried. */
Samples runThrough (juce::AudioProcessor& processor, const Samples& input, int blockLength,
                    const std::function<void (int)>& beforeBlock = {})
{
    Samples output;
    output.sampleRate = input.sampleRate;
    output.channels.assign (input.channels.size(), {});
    juce::AudioBuffer<float> block (static_cast<int> (input.channels.size()), blockLength);
    juce::MidiBuffer midi;
    for (std::size_t start = 0; start < input.frames(); start += static_cast<std::size_t> (blockLength))
    {
        if (beforeBlock)
            beforeBlock (static_cast<int> (start));
        const auto length =
            static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockLength), input.frames() - start));
        block.setSize (block.getNumChannels(), length, false, false, true);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input.channels[static_cast<std::size_t> (channel)].data() + start, length);
        processor.processBlock (block, midi);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            output.channels[static_cast<std::size_t> (channel)].insert (
                output.channels[static_cast<std::size_t> (channel)].end(), block.getReadPointer (channel),
                block.getReadPointer (channel) + length);
    }
    return output;
}

bool allSilent (const Samples& samples)
{
    for (const auto& row : samples.channels)
        for (const auto sample : row)
            if (sample != 0.0f)
                return false;
    return true;
}
} // namespace

TEST (PracticeAudio, RecordsTheInputAsTheProcessorGetsItIntoTheFolderOfTakes)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("Music/Corvane"); // made when needed
    AppFixture app;
    EXPECT_EQ (app.practice.sampleRate(), rate) << "told the rate when installed";

    ASSERT_EQ (app.practice.startRecording (folder), std::nullopt);
    EXPECT_TRUE (app.practice.isRecording());
    EXPECT_TRUE (folder.isDirectory());
    const auto take = app.practice.currentTake();
    EXPECT_EQ (take.getParentDirectory(), folder);
    EXPECT_TRUE (take.getFileName().startsWith ("Take ")) << take.getFileName();

    const auto input = awkwardSamples (2, 72000, rate);
    const auto output = runThrough (*app.processor, input, 512);
    EXPECT_TRUE (allSilent (output)) << "no monitoring, no drone, no playback: the speakers stay silent";
    EXPECT_DOUBLE_EQ (app.practice.recordedSeconds(), 1.5);

    app.practice.stopRecording();
    EXPECT_FALSE (app.practice.isRecording());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! app.recorded.empty(); }));
    EXPECT_EQ (app.recorded, std::vector<juce::File> { take });

    const auto written = readWav (take);
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->sampleRate, rate);
    ASSERT_EQ (written->frames(), input.frames());
    for (std::size_t channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (sameBits (written->channels[channel], input.channels[channel], input.frames())) << channel;
}

TEST (PracticeAudio, ATakeThatCannotGoOnIsReportedWithWhatItHolds)
{
    ScratchFolder scratch;
    AppFixture app;
    std::vector<std::pair<juce::File, juce::String>> failures;
    app.practice.onRecordingFailed = [&] (const juce::File& take, const juce::String& message)
    { failures.emplace_back (take, message); };

    ASSERT_EQ (app.practice.startRecording (scratch.folder), std::nullopt);
    const auto input = awkwardSamples (2, 9600, rate);
    runThrough (*app.processor, input, 480);

    // The device comes back at another rate: the take cannot go on at the old one.
    app.processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (app.practice.sampleRate(), 44100.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! failures.empty(); }));
    EXPECT_TRUE (app.recorded.empty());
    EXPECT_FALSE (app.practice.isRecording());
    EXPECT_EQ (failures.front().first, app.practice.currentTake());
    EXPECT_TRUE (failures.front().second.contains (app.practice.currentTake().getFileName()))
        << failures.front().second;

    const auto written = readWav (failures.front().first);
    ASSERT_TRUE (written.has_value());
    ASSERT_EQ (written->frames(), input.frames());
    EXPECT_TRUE (sameBits (written->channels[0], input.channels[0], input.frames()));

    // The next take is at the new rate.
    ASSERT_EQ (app.practice.startRecording (scratch.folder), std::nullopt);
    app.practice.stopRecording();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! app.recorded.empty(); }));
    EXPECT_EQ (readWav (app.recorded.front())->sampleRate, 44100.0);
}

TEST (PracticeAudio, SaysWhyItCannotRecordAndTheAudioGoesOn)
{
    ScratchFolder scratch;
    const auto aFile = scratch.folder.getChildFile ("not a folder");
    ASSERT_TRUE (aFile.create());

    AppFixture app;
    const auto refused = app.practice.startRecording (aFile.getChildFile ("Corvane"));
    ASSERT_TRUE (refused.has_value());
    EXPECT_TRUE (refused->contains ("not a folder")) << *refused;
    EXPECT_FALSE (app.practice.isRecording());
    EXPECT_EQ (runThrough (*app.processor, awkwardSamples (2, 4800, rate), 480).frames(), 4800u);

    // With no device running there is no rate to record at.
    PracticeAudio unprepared;
    const auto noDevice = unprepared.startRecording (scratch.folder);
    ASSERT_TRUE (noDevice.has_value());
    EXPECT_TRUE (noDevice->contains ("audio device")) << *noDevice;
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 0);
}

TEST (PracticeAudio, PlaysATakeAndTheDroneToTheOutputOnly)
{
    ScratchFolder scratch;
    const auto takeFile = scratch.folder.getChildFile ("take.wav");
    const auto take = awkwardSamples (2, 24000, rate, 7);
    ASSERT_TRUE (writeWav (takeFile, take));

    AppFixture app;
    ASSERT_TRUE (app.practice.startPlayback (takeFile, 0.0));
    EXPECT_TRUE (app.practice.isPlaying());
    pumpMessagesFor (50); // the reader reads ahead meanwhile
    const auto singing = sine (2, 24000, rate, 330.0, 0.3f);
    const auto output = runThrough (*app.processor, singing, 480);

    // The take, not the input (monitoring is off), faded in over its first few milliseconds.
    const auto fade = static_cast<std::size_t> (std::lround (corvane::app::TakePlayer::fadeSeconds * rate));
    for (std::size_t channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (std::equal (output.channels[channel].begin() + static_cast<std::ptrdiff_t> (fade),
                                 output.channels[channel].end(),
                                 take.channels[channel].begin() + static_cast<std::ptrdiff_t> (fade)))
            << channel;
    EXPECT_FALSE (app.practice.isPlaying());
    EXPECT_DOUBLE_EQ (app.practice.playbackSeconds(), 0.5);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return app.playbackEndings == 1; }));

    // The drone on top of the monitored input: the input passes, the drone is added.
    app.processor->passesInputThrough = true;
    app.practice.setDroneLevel (-12.0f);
    app.practice.setDronePitches (220.0f, 330.0f);
    app.practice.setDrone (true);
    EXPECT_TRUE (app.practice.isDroneOn());
    EXPECT_EQ (app.practice.droneLevel(), -12.0f);
    const auto quiet = sine (2, 48000, rate, 1000.0, 0.0f);
    const auto withDrone = runThrough (*app.processor, quiet, 512);
    float peak = 0.0f;
    for (std::size_t i = 24000; i < 48000; ++i)
        peak = std::max (peak, std::abs (withDrone.channels[1][i]));
    EXPECT_NEAR (peak, std::pow (10.0f, -12.0f / 20.0f), 0.002f);

    app.practice.setDrone (false);
    const auto input = awkwardSamples (2, 48000, rate, 3);
    const auto monitored = runThrough (*app.processor, input, 512);
    for (std::size_t channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (std::equal (monitored.channels[channel].begin() + 24000, monitored.channels[channel].end(),
                                 input.channels[channel].begin() + 24000))
            << "once the drone has faded, the input passes unchanged";
}

TEST (PracticeAudio, AProcessorWithoutTheHookIsAsBefore)
{
    // A plug-in in a host never has the hook: its audio passes through untouched.
    auto plugin = makeProcessor (rate);
    const auto input = awkwardSamples (2, 9600, rate);
    const auto output = runThrough (*plugin, input, 256);
    for (std::size_t channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (sameBits (output.channels[channel], input.channels[channel], input.frames()));

    // Once taken out, the hook hears and adds nothing, and may go.
    ScratchFolder scratch;
    auto app = makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone, rate);
    {
        PracticeAudio practice;
        app->setAppAudioHook (&practice);
        ASSERT_EQ (practice.startRecording (scratch.folder), std::nullopt);
        practice.setDrone (true);
        app->setAppAudioHook (nullptr);
        EXPECT_TRUE (allSilent (runThrough (*app, input, 256)));
        EXPECT_EQ (practice.recordedSeconds(), 0.0);
    }
    EXPECT_TRUE (allSilent (runThrough (*app, input, 256)));

    // A take left open when the practice sound goes is a whole file.
    const auto takes = scratch.folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (takes.size(), 1);
    const auto written = readWav (takes.getFirst());
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->frames(), 0u);
}

TEST (PracticeAudio, TheDronePitchComesFromTheTuningOfTheRoot)
{
    // The tuning's own steps: just intonation's fifth is 3/2 of the root, whatever the root.
    corvane::Yardstick concert;
    const auto just = corvane::app::dronePitches (concert, corvane::TuningSystem::just, 62);
    EXPECT_NEAR (just.rootHz, 293.665f, 0.01f);
    EXPECT_NEAR (just.fifthHz, just.rootHz * 1.5f, 0.01f);
    const auto equal = corvane::app::dronePitches (concert, corvane::TuningSystem::equalTemperament, 69);
    EXPECT_FLOAT_EQ (equal.rootHz, 440.0f);
    EXPECT_NEAR (equal.fifthHz, 659.255f, 0.01f);
}
