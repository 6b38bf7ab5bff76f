#include "app/audio/TakeRecorder.h"
#include "GuiTestSupport.h"
#include "app/audio/TakeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using corvane::app::TakeRecorder;
using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;

/** A scratch folder for a test's files, removed afterwards. */
struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile ("corvane-recorder");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};

/** A disk of a given size: what is written beyond it is cut off there and the write fails, as
    a full disk does. Writing over what it holds already (a header) always works. The bytes stay
    with the test after the writer that owns the stream is gone. */
class SmallDisk final : public juce::OutputStream
{
public:
    SmallDisk (juce::MemoryBlock& bytesToFill, std::size_t capacityInBytes)
        : bytes (bytesToFill)
        , capacity (capacityInBytes)
    {
        bytes.reset();
    }

    void flush() override {}
    juce::int64 getPosition() override { return static_cast<juce::int64> (position); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || static_cast<std::size_t> (newPosition) > bytes.getSize())
            return false;
        position = static_cast<std::size_t> (newPosition);
        return true;
    }

    bool write (const void* data, std::size_t numBytes) override
    {
        const auto fits = std::min (numBytes, capacity - std::min (capacity, position));
        if (position + fits > bytes.getSize())
            bytes.setSize (position + fits, false);
        bytes.copyFrom (data, static_cast<int> (position), fits);
        position += fits;
        return fits == numBytes;
    }

private:
    juce::MemoryBlock& bytes;
    std::size_t capacity;
    std::size_t position = 0;
};

/** Feeds samples to the recorder as an audio thread would, in blocks of the given lengths (the
    last length repeats), with the bus carrying busChannels channels. */
void feed (TakeRecorder& recorder, const Samples& samples, int busChannels, std::initializer_list<int> blockLengths)
{
    const auto total = static_cast<int> (samples.frames());
    std::vector<int> lengths (blockLengths);
    juce::AudioBuffer<float> block (std::max (busChannels, 1), 16384);
    for (int done = 0, index = 0; done < total; ++index)
    {
        const auto length = std::min (
            lengths[std::min<std::size_t> (static_cast<std::size_t> (index), lengths.size() - 1)], total - done);
        block.setSize (std::max (busChannels, 1), length, false, false, true);
        block.clear();
        for (int channel = 0; channel < busChannels; ++channel)
            block.copyFrom (channel, 0, samples.channels[static_cast<std::size_t> (channel)].data() + done, length);
        recorder.push (block, busChannels);
        done += length;
    }
}

/** The messages a recorder sends, gathered. */
struct Outcome
{
    std::vector<juce::File> finished;
    std::vector<std::pair<juce::File, juce::String>> failed;

    explicit Outcome (TakeRecorder& recorder)
    {
        recorder.onFinished = [this] (const juce::File& take) { finished.push_back (take); };
        recorder.onFailed = [this] (const juce::File& take, const juce::String& message)
        { failed.emplace_back (take, message); };
    }

    bool any() const { return ! finished.empty() || ! failed.empty(); }
};

/** A recorder with its writer thread. */
struct RecorderFixture
{
    juce::TimeSliceThread thread { "test writer" };
    TakeRecorder recorder { thread };
    Outcome outcome { recorder };

    explicit RecorderFixture (bool startWriter = true)
    {
        if (startWriter)
            thread.startThread();
    }
};

void expectSameSamples (const Samples& written, const Samples& fed, std::size_t frames, const std::string& what)
{
    ASSERT_EQ (written.channels.size(), fed.channels.size()) << what;
    for (std::size_t channel = 0; channel < fed.channels.size(); ++channel)
        EXPECT_EQ (firstDifference (written.channels[channel], fed.channels[channel], frames), frames)
            << what << ": channel " << channel << " differs there";
}
} // namespace

TEST (TakeRecorder, WritesTheSamplesAsTheyArrivedBitForBit)
{
    struct Case
    {
        const char* what;
        int busChannels;
        int takeChannels;
        std::initializer_list<int> blocks;
        int frames;
    };
    const Case cases[] = {
        { "stereo in blocks of 512", 2, 2, { 512 }, 48000 },
        { "stereo in odd blocks", 2, 2, { 1, 17, 4096, 333, 10000, 64 }, 100000 },
        { "a block longer than the writer's step", 2, 2, { 16384 }, 60000 },
        { "mono bus into a mono take", 1, 1, { 256 }, 30000 },
        { "a bus of one channel into a stereo take", 1, 2, { 480 }, 20000 },
        { "a stereo bus into a mono take", 2, 1, { 128 }, 20000 },
    };
    // One recorder for all, so a take that leaves a channel silent follows takes that filled it.
    ScratchFolder scratch;
    RecorderFixture fixture;
    for (const auto& c : cases)
    {
        fixture.outcome.finished.clear();
        fixture.outcome.failed.clear();
        const auto file = scratch.folder.getChildFile (juce::String (c.what) + ".wav");
        ASSERT_EQ (fixture.recorder.start (file, rate, c.takeChannels), std::nullopt) << c.what;
        EXPECT_TRUE (fixture.recorder.isRecording());

        const auto fed = awkwardSamples (2, c.frames, rate, c.frames);
        feed (fixture.recorder, fed, c.busChannels, c.blocks);
        EXPECT_DOUBLE_EQ (fixture.recorder.recordedSeconds(), c.frames / rate) << c.what;
        fixture.recorder.stop();
        EXPECT_FALSE (fixture.recorder.isRecording()) << "at once";
        ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.any(); })) << c.what;

        ASSERT_EQ (fixture.outcome.finished, std::vector<juce::File> { file }) << c.what;
        EXPECT_TRUE (fixture.outcome.failed.empty());
        EXPECT_EQ (fixture.recorder.droppedSamples(), 0);
        EXPECT_EQ (fixture.recorder.currentTake(), file);

        const auto written = readWav (file);
        ASSERT_TRUE (written.has_value()) << c.what;
        EXPECT_EQ (written->sampleRate, rate);
        EXPECT_EQ (written->bitsPerSample, 32u);
        EXPECT_TRUE (written->isFloat);
        ASSERT_EQ (written->frames(), static_cast<std::size_t> (c.frames)) << c.what;

        // What the take should hold: the bus's channels, silence where the bus has none.
        Samples expected = fed;
        expected.channels.resize (static_cast<std::size_t> (c.takeChannels));
        for (auto channel = c.busChannels; channel < c.takeChannels; ++channel)
            std::fill (expected.channels[static_cast<std::size_t> (channel)].begin(),
                       expected.channels[static_cast<std::size_t> (channel)].end(), 0.0f);
        expectSameSamples (*written, expected, static_cast<std::size_t> (c.frames), c.what);
    }
}

namespace
{
/** A disk in memory that says how far the writer has got, and that can stall: a write waits
    while it is stalled, as one to a disk that has stopped answering does. The bytes stay with
    the test after the writer that owns the stream is gone. [writes: the writer thread; the
    rest: any thread] */
class StallingDisk final : public juce::OutputStream
{
public:
    explicit StallingDisk (juce::MemoryBlock& bytesToFill, std::atomic<std::size_t>& endToTell,
                           std::atomic<bool>& stalledToObey)
        : bytes (bytesToFill)
        , end (endToTell)
        , stalled (stalledToObey)
    {
        bytes.reset();
    }

    void flush() override {}
    juce::int64 getPosition() override { return static_cast<juce::int64> (position); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || static_cast<std::size_t> (newPosition) > bytes.getSize())
            return false;
        position = static_cast<std::size_t> (newPosition);
        return true;
    }

    bool write (const void* data, std::size_t numBytes) override
    {
        while (stalled.load())
            juce::Thread::sleep (1);
        if (position + numBytes > bytes.getSize())
            bytes.setSize (position + numBytes, false);
        bytes.copyFrom (data, static_cast<int> (position), numBytes);
        position += numBytes;
        end.store (std::max (end.load(), position));
        return true;
    }

private:
    juce::MemoryBlock& bytes;
    std::atomic<std::size_t>& end;
    std::atomic<bool>& stalled;
    std::size_t position = 0;
};

/** The size of the header the recorder's writer writes before the samples. */
std::size_t headerBytesOf (int numChannels)
{
    juce::MemoryBlock header;
    {
        std::unique_ptr<juce::AudioFormatWriter> empty (juce::WavAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (header, false), rate, static_cast<unsigned int> (numChannels), 32, {}, 0));
    }
    return header.getSize();
}
} // namespace

TEST (TakeRecorder, ATakeManyTimesTheFifosLengthIsWrittenBitForBit)
{
    // The FIFO wraps every fifoFrames: takes of several times that, fed in blocks that the
    // wrap splits at odd places, the writer now keeping up, now stalled until the FIFO is all
    // but full and then catching up. The feeder never gives more than the FIFO has room for
    // by what the disk holds (less the most the writer hands over at once, which it has
    // written before it frees it in the FIFO), so nothing may be dropped.
    constexpr int fifo = TakeRecorder::fifoFrames;
    constexpr int writerStep = 8192;
    struct Case
    {
        const char* what;
        int channels;
        std::vector<int> blocks; // repeating
        int frames;
        std::vector<int> stallsAt; // frames fed when the disk stalls
    };
    const Case cases[] = {
        { "stereo, odd blocks, several wraps", 2, { 4093, 1, 777, 16384, 3001, 127 }, 3 * fifo + 54321, {} },
        { "stereo, a stalled writer catching up twice",
          2,
          { 509, 2048, 7 },
          4 * fifo - 999,
          { fifo / 3, 2 * fifo + 12345 } },
        { "mono, blocks of a prime length", 1, { 1021 }, 2 * fifo + 777, { fifo + 3 } },
    };
    for (const auto& c : cases)
    {
        RecorderFixture fixture;
        juce::MemoryBlock disk;
        std::atomic<std::size_t> diskEnd { 0 };
        std::atomic<bool> stalled { false };
        const juce::File name ("/takes/long.wav");
        ASSERT_EQ (
            fixture.recorder.start (std::make_unique<StallingDisk> (disk, diskEnd, stalled), name, rate, c.channels),
            std::nullopt)
            << c.what;
        const auto headerBytes = headerBytesOf (c.channels);
        const auto frameBytes = static_cast<std::size_t> (c.channels) * sizeof (float);
        const auto framesOnDisk = [&]
        { return static_cast<int> ((std::max (diskEnd.load(), headerBytes) - headerBytes) / frameBytes); };

        const auto fed = awkwardSamples (c.channels, c.frames, rate, c.frames);
        juce::AudioBuffer<float> block (c.channels, 16384);
        int done = 0, splitBlocks = 0, stalls = 0;
        auto nextStall = c.stallsAt.begin();
        for (size_t index = 0; done < c.frames; ++index)
        {
            auto length = std::min (c.blocks[index % c.blocks.size()], c.frames - done);
            if (nextStall != c.stallsAt.end() && done >= *nextStall)
            {
                // The writer's reads are then known: all it had is written, so it reads from
                // where the feeding stands, and the next block is more than one read, so from
                // there it reads whole steps, one of which the wrap splits.
                ASSERT_TRUE (pumpMessagesUntil ([&] { return framesOnDisk() == done; }, 60000)) << c.what;
                ASSERT_NE (done % writerStep, 0) << c.what << ": a wrap between two of the writer's reads";
                stalled.store (true);
                length = std::min (2 * writerStep, c.frames - done);
                ++nextStall;
            }
            // Waits for room; a stalled disk is let go once the FIFO has no room for the block.
            const auto roomFor = [&] { return done - framesOnDisk() + length <= fifo - 1 - writerStep; };
            if (! roomFor() && stalled.load())
            {
                stalled.store (false);
                ++stalls;
            }
            ASSERT_TRUE (pumpMessagesUntil (roomFor, 60000)) << c.what << ": the writer stopped at " << framesOnDisk();

            block.setSize (c.channels, length, false, false, true);
            for (int channel = 0; channel < c.channels; ++channel)
                block.copyFrom (channel, 0, fed.channels[static_cast<std::size_t> (channel)].data() + done, length);
            fixture.recorder.push (block, c.channels);
            splitBlocks += (done % fifo) + length > fifo ? 1 : 0;
            done += length;
        }
        stalled.store (false);
        EXPECT_EQ (fixture.recorder.droppedSamples(), 0) << c.what;
        EXPECT_GE (splitBlocks, c.frames / fifo) << c.what << ": the wrap split a block each time round";
        EXPECT_EQ (stalls, static_cast<int> (c.stallsAt.size())) << c.what << ": the FIFO filled while stalled";

        fixture.recorder.stop();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.any(); }, 60000)) << c.what;
        ASSERT_EQ (fixture.outcome.finished.size(), 1u) << c.what;
        const auto written = readWav (disk);
        ASSERT_TRUE (written.has_value()) << c.what;
        ASSERT_EQ (written->frames(), static_cast<std::size_t> (c.frames)) << c.what;
        expectSameSamples (*written, fed, static_cast<std::size_t> (c.frames), c.what);
    }
}

TEST (TakeRecorder, KeepsTheFileValidWhileRecording)
{
    ScratchFolder scratch;
    RecorderFixture fixture;
    const auto file = scratch.folder.getChildFile ("growing.wav");
    ASSERT_EQ (fixture.recorder.start (file, rate, 2), std::nullopt);
    const auto fed = awkwardSamples (2, 24000, rate);
    feed (fixture.recorder, fed, 2, { 512 });

    // As a crash would leave it: read while the recorder still has it open.
    std::optional<Samples> seen;
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            seen = readWav (file);
            return seen.has_value() && seen->frames() == fed.frames();
        },
        10000))
        << "the header came to count every sample fed";
    ASSERT_TRUE (seen.has_value());
    expectSameSamples (*seen, fed, std::min (seen->frames(), fed.frames()), "while recording");
    EXPECT_TRUE (fixture.recorder.isRecording());
    fixture.recorder.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.any(); }));
}

TEST (TakeRecorder, AFullDiskStopsTheTakeAndLeavesAValidFileOfWhatFitted)
{
    constexpr int frames = 60000;
    constexpr std::size_t frameBytes = 2 * sizeof (float);
    // Room for the header and: nothing more, half a frame, some frames, most of the take.
    for (const std::size_t roomForSamples :
         { std::size_t { 0 }, std::size_t { 4 }, std::size_t { 1000 * frameBytes + 3 },
           std::size_t { 50000 * frameBytes } })
    {
        const auto what = std::to_string (roomForSamples) + " bytes after the header";
        juce::MemoryBlock headerOnly;
        {
            // The header's size, as this writer writes it for an empty take.
            std::unique_ptr<juce::AudioFormatWriter> empty (juce::WavAudioFormat().createWriterFor (
                new juce::MemoryOutputStream (headerOnly, false), rate, 2, 32, {}, 0));
        }
        const auto headerBytes = headerOnly.getSize();

        RecorderFixture fixture;
        juce::MemoryBlock disk;
        const juce::File name ("/takes/full.wav");
        ASSERT_EQ (
            fixture.recorder.start (std::make_unique<SmallDisk> (disk, headerBytes + roomForSamples), name, rate, 2),
            std::nullopt)
            << what;
        const auto fed = awkwardSamples (2, frames, rate);
        feed (fixture.recorder, fed, 2, { 1024 });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.any(); })) << what;

        ASSERT_EQ (fixture.outcome.failed.size(), 1u) << what;
        EXPECT_TRUE (fixture.outcome.finished.empty());
        EXPECT_EQ (fixture.outcome.failed.front().first, name);
        EXPECT_TRUE (fixture.outcome.failed.front().second.contains ("full.wav"))
            << fixture.outcome.failed.front().second;
        EXPECT_FALSE (fixture.recorder.isRecording()) << what;

        // The header counts what the disk holds, no more, and what it holds is what was fed.
        const auto chunk = findDataChunk (disk);
        ASSERT_TRUE (chunk.has_value()) << what;
        EXPECT_EQ (chunk->start, headerBytes);
        EXPECT_LE (chunk->start + chunk->size, disk.getSize()) << what;
        EXPECT_LE (chunk->size, roomForSamples) << what;
        const auto written = readWav (disk);
        ASSERT_TRUE (written.has_value()) << what;
        EXPECT_EQ (written->frames() * frameBytes, chunk->size);
        EXPECT_LT (written->frames(), static_cast<std::size_t> (frames));
        expectSameSamples (*written, fed, written->frames(), what);
        if (roomForSamples >= 50000 * frameBytes)
        {
            EXPECT_GT (written->frames(), 40000u) << "most of what fitted was kept";
        }

        // The next take starts from nothing, with none of the failed take's samples left over.
        ScratchFolder scratch;
        const auto next = scratch.folder.getChildFile ("next.wav");
        ASSERT_EQ (fixture.recorder.start (next, rate, 2), std::nullopt) << what;
        const auto fedNext = awkwardSamples (2, 5000, rate, 99);
        feed (fixture.recorder, fedNext, 2, { 500 });
        fixture.recorder.stop();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! fixture.outcome.finished.empty(); })) << what;
        const auto nextWritten = readWav (next);
        ASSERT_TRUE (nextWritten.has_value());
        ASSERT_EQ (nextWritten->frames(), fedNext.frames()) << what;
        expectSameSamples (*nextWritten, fedNext, fedNext.frames(), what + ", the next take");
    }
}

TEST (TakeRecorder, SaysWhatTheSystemSaidWhenTheDiskIsFullFromTheStart)
{
    // /dev/full refuses every write as a full disk does.
    RecorderFixture fixture;
    const juce::File full ("/dev/full");
    const auto refused = fixture.recorder.start (std::make_unique<juce::FileOutputStream> (full, 0), full, rate, 2);
    ASSERT_TRUE (refused.has_value());
    EXPECT_TRUE (refused->contains ("No space left on device")) << *refused;
    EXPECT_TRUE (refused->contains ("/dev/full")) << *refused;
    EXPECT_FALSE (fixture.recorder.isRecording());
    EXPECT_TRUE (full.exists()) << "what it could not write to is left alone";
}

TEST (TakeRecorder, CountsWhatAFullFifoDropsAndKeepsTheOldest)
{
    ScratchFolder scratch;
    RecorderFixture fixture (false); // the writer stalls: nothing leaves the FIFO
    const auto file = scratch.folder.getChildFile ("overflow.wav");
    ASSERT_EQ (fixture.recorder.start (file, rate, 2), std::nullopt);

    constexpr int extra = 12345;
    const auto total = TakeRecorder::fifoFrames + extra;
    const auto fed = awkwardSamples (2, total, rate);
    feed (fixture.recorder, fed, 2, { 4096, 1000 });
    const auto kept = TakeRecorder::fifoFrames - 1; // the FIFO keeps one slot free
    EXPECT_EQ (fixture.recorder.droppedSamples(), total - kept);
    EXPECT_DOUBLE_EQ (fixture.recorder.recordedSeconds(), kept / rate);

    fixture.thread.startThread();
    fixture.recorder.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.any(); }));
    ASSERT_EQ (fixture.outcome.finished.size(), 1u);
    const auto written = readWav (file);
    ASSERT_TRUE (written.has_value());
    ASSERT_EQ (written->frames(), static_cast<std::size_t> (kept));
    expectSameSamples (*written, fed, static_cast<std::size_t> (kept), "the oldest samples");

    // A new take counts from zero.
    ASSERT_EQ (fixture.recorder.start (scratch.folder.getChildFile ("second.wav"), rate, 2), std::nullopt);
    EXPECT_EQ (fixture.recorder.droppedSamples(), 0);
    EXPECT_EQ (fixture.recorder.recordedSeconds(), 0.0);
    fixture.recorder.stop();
}

TEST (TakeRecorder, TakesFollowOneAnotherEachInItsOwnFile)
{
    ScratchFolder scratch;
    RecorderFixture fixture;
    std::vector<Samples> fed;
    std::vector<juce::File> files;
    for (int take = 0; take < 4; ++take)
    {
        files.push_back (scratch.folder.getChildFile ("take " + juce::String (take) + ".wav"));
        // Started straight after the last stop, while its file may still be being finished.
        ASSERT_EQ (fixture.recorder.start (files.back(), rate, 2), std::nullopt) << take;
        EXPECT_EQ (fixture.recorder.currentTake(), files.back());
        fed.push_back (awkwardSamples (2, 3000 + 1000 * take, rate, take + 10));
        feed (fixture.recorder, fed.back(), 2, { 700 });
        fixture.recorder.stop();
        fixture.recorder.stop(); // twice is once
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.finished.size() >= 4; }));
    pumpMessagesFor (50);
    EXPECT_EQ (fixture.outcome.finished, files) << "each once, in order";
    for (std::size_t take = 0; take < files.size(); ++take)
    {
        const auto written = readWav (files[take]);
        ASSERT_TRUE (written.has_value());
        ASSERT_EQ (written->frames(), fed[take].frames()) << take;
        expectSameSamples (*written, fed[take], fed[take].frames(), "take " + std::to_string (take));
    }
}

TEST (TakeRecorder, RefusesWhatItCannotRecordAndSaysWhy)
{
    ScratchFolder scratch;
    RecorderFixture fixture;
    const auto aFile = scratch.folder.getChildFile ("a file");
    ASSERT_TRUE (aFile.create());

    const auto underAFile = aFile.getChildFile ("take.wav");
    const auto refused = fixture.recorder.start (underAFile, rate, 2);
    ASSERT_TRUE (refused.has_value());
    EXPECT_TRUE (refused->contains (underAFile.getFullPathName())) << *refused;
    EXPECT_FALSE (fixture.recorder.isRecording());

    // A file already there is never written over.
    ASSERT_TRUE (aFile.replaceWithText ("precious"));
    const auto existing = fixture.recorder.start (aFile, rate, 2);
    ASSERT_TRUE (existing.has_value());
    EXPECT_TRUE (existing->contains ("there already")) << *existing;
    EXPECT_EQ (aFile.loadFileAsString(), "precious");

    const auto noDevice = fixture.recorder.start (scratch.folder.getChildFile ("no rate.wav"), 0.0, 2);
    ASSERT_TRUE (noDevice.has_value());
    EXPECT_FALSE (scratch.folder.getChildFile ("no rate.wav").exists()) << "no empty file left behind";
    EXPECT_FALSE (fixture.recorder.isRecording());

    // Samples pushed while not recording go nowhere.
    feed (fixture.recorder, awkwardSamples (2, 1000, rate), 2, { 100 });
    EXPECT_EQ (fixture.recorder.recordedSeconds(), 0.0);
}

TEST (TakeRecorder, AChangeOfTheDevicesRateStopsTheTake)
{
    ScratchFolder scratch;
    RecorderFixture fixture;
    const auto file = scratch.folder.getChildFile ("rate.wav");
    ASSERT_EQ (fixture.recorder.start (file, rate, 2), std::nullopt);
    const auto fed = awkwardSamples (2, 9600, rate);
    feed (fixture.recorder, fed, 2, { 960 });
    fixture.recorder.deviceRateChanged (rate); // the same rate again changes nothing
    pumpMessagesFor (50);
    EXPECT_TRUE (fixture.recorder.isRecording());

    fixture.recorder.deviceRateChanged (44100.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.outcome.any(); }));
    ASSERT_EQ (fixture.outcome.failed.size(), 1u);
    EXPECT_TRUE (fixture.outcome.failed.front().second.contains ("sample rate"));
    EXPECT_FALSE (fixture.recorder.isRecording());
    const auto written = readWav (file);
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->sampleRate, rate);
    ASSERT_EQ (written->frames(), fed.frames());
    expectSameSamples (*written, fed, fed.frames(), "before the change");
}

TEST (TakeRecorder, ATakeStillOpenWhenTheRecorderGoesIsFinished)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("left open.wav");
    const auto fed = awkwardSamples (2, 7000, rate);
    {
        RecorderFixture fixture (false);
        ASSERT_EQ (fixture.recorder.start (file, rate, 2), std::nullopt);
        feed (fixture.recorder, fed, 2, { 512 });
    }
    const auto written = readWav (file);
    ASSERT_TRUE (written.has_value());
    ASSERT_EQ (written->frames(), fed.frames());
    expectSameSamples (*written, fed, fed.frames(), "finished by the destructor");
}
