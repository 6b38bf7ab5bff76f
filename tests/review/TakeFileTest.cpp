// Reviewing a take file as the app does: its notes, the progress it reports, stopping it half
// way, and the files it cannot review.
#include "review/TakeFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace
{
using namespace corvane::review;

constexpr double sampleRate = 48000.0;

struct Tone
{
    double hz; // 0: a rest
    double seconds;
};

class TakeFileTest : public ::testing::Test
{
protected:
    // A unique path in the temp directory, new for each test because each gets its own fixture;
    // the directory itself is made in SetUp.
    juce::File folder = juce::File::createTempFile ("corvane-take-file-test");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Writes the tones back to back as a mono 24-bit WAV. Each tone restarts its sine at phase
    // zero, and its length is cut to whole samples: 1.0 s gives 48000.
    juce::File writeTones (const juce::String& name, const std::vector<Tone>& tones)
    {
        std::vector<float> samples;
        for (const auto& tone : tones)
            for (int i = 0; i < static_cast<int> (tone.seconds * sampleRate); ++i)
                samples.push_back (tone.hz > 0.0
                                       ? 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                              tone.hz * i / sampleRate))
                                       : 0.0f);
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 24, {}, 0));
        EXPECT_NE (writer, nullptr);
        stream.release(); // the writer owns it now
        const float* channels[] = { samples.data() };
        EXPECT_TRUE (writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size())));
        // The writer is destroyed on the way out, which completes the WAV header before the caller
        // opens the file.
        return file;
    }
};

AnalysisSettings detectorSettings()
{
    AnalysisSettings settings;
    settings.rootNote = 60;
    settings.frequency = FrequencySource::detector;
    return settings;
}

TEST_F (TakeFileTest, ReviewsTheNotesPlayedAndReportsProgressToTheEnd)
{
    // C4, a rest, E4 a quarter-tone sharp... well within the step's border: +20 cents.
    const auto file =
        writeTones ("phrase.wav", { { 261.6256, 1.0 }, { 0.0, 0.4 }, { 329.6276 * std::exp2 (20.0 / 1200.0), 1.0 } });
    std::vector<double> shares;
    const auto outcome = reviewTakeFile (file, detectorSettings(),
                                         [&] (double share)
                                         {
                                             shares.push_back (share);
                                             return true;
                                         });
    ASSERT_TRUE (outcome.take.has_value()) << outcome.error;
    const auto& take = *outcome.take;
    EXPECT_NEAR (take.seconds, 2.4, 1e-9);
    EXPECT_EQ (take.sampleRate, sampleRate);
    ASSERT_EQ (take.notes.size(), 2u);
    EXPECT_EQ (take.notes[0].midiNote, 60);
    EXPECT_NEAR (take.notes[0].figures.medianCents, 0.0, 2.0);
    EXPECT_EQ (take.notes[1].midiNote, 64);
    EXPECT_NEAR (take.notes[1].figures.medianCents, 20.0, 2.0);
    // The summary: one row per note and the whole take's last.
    ASSERT_EQ (take.summary.size(), 3u);
    EXPECT_FALSE (take.wholeTake().midiNote.has_value());
    EXPECT_FALSE (take.findings.truncation.has_value());

    ASSERT_FALSE (shares.empty());
    EXPECT_TRUE (std::is_sorted (shares.begin(), shares.end()));
    EXPECT_GT (shares.front(), 0.0);
    EXPECT_DOUBLE_EQ (shares.back(), 1.0);
    // A share per block read.
    EXPECT_EQ (shares.size(), static_cast<size_t> (std::ceil (2.4 * sampleRate / takeBlockSize)));
}

TEST_F (TakeFileTest, ANamedPipeIsReviewedAsTheFileWrittenIntoIt)
{
    const auto file = writeTones ("phrase.wav", { { 261.6256, 1.0 }, { 0.0, 0.4 }, { 329.6276, 1.0 } });
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (isStream (pipe));
    EXPECT_FALSE (isStream (file));
    EXPECT_FALSE (isStream (folder));

    // The writer's end, as a program writing to a pipe: the header's sizes left as placeholders
    // (such a writer cannot go back to fill them in), then the samples to the end.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* start = static_cast<const char*> (bytes.getData());
    const std::string_view header (start, std::min<size_t> (bytes.getSize(), 512));
    ASSERT_NE (header.find ("data"), std::string_view::npos);
    const auto dataSizeAt = static_cast<int> (header.find ("data")) + 4;
    for (const auto at : { 4, dataSizeAt })
        std::fill_n (static_cast<char*> (bytes.getData()) + at, 4, '\xff');
    std::thread writer (
        [&]
        {
            std::ofstream (pipe.getFullPathName().toStdString(), std::ios::binary)
                .write (static_cast<const char*> (bytes.getData()), static_cast<std::streamsize> (bytes.getSize()));
        });
    const auto fromPipe = reviewTakeFile (pipe, detectorSettings(), [] (double) { return true; });
    writer.join();
    const auto fromFile = reviewTakeFile (file, detectorSettings(), [] (double) { return true; });

    ASSERT_TRUE (fromPipe.take.has_value()) << fromPipe.error;
    ASSERT_TRUE (fromFile.take.has_value()) << fromFile.error;
    EXPECT_EQ (fromPipe.take->seconds, fromFile.take->seconds);
    EXPECT_FALSE (fromPipe.take->findings.truncation.has_value());
    ASSERT_EQ (fromPipe.take->notes.size(), fromFile.take->notes.size());
    for (size_t i = 0; i < fromFile.take->notes.size(); ++i)
    {
        EXPECT_EQ (fromPipe.take->notes[i].midiNote, fromFile.take->notes[i].midiNote);
        EXPECT_EQ (fromPipe.take->notes[i].figures.medianCents, fromFile.take->notes[i].figures.medianCents);
    }
}

// The file has 144000 samples and a quarter is 36000, so with blocks of 1000 the callback would
// run 36 times.
TEST_F (TakeFileTest, StopsWhenAskedAndGivesNoTake)
{
    const auto file = writeTones ("long.wav", { { 440.0, 3.0 } });
    int calls = 0;
    const auto outcome = reviewTakeFile (file, detectorSettings(),
                                         [&] (double share)
                                         {
                                             ++calls;
                                             // False asks the review to stop; a share of exactly
                                             // 0.25 already does.
                                             return share < 0.25;
                                         });
    // A stop is neither a take nor an error, so cancelled is what tells it apart.
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_FALSE (outcome.take.has_value());
    EXPECT_TRUE (outcome.error.empty());
    // It stopped at the first block that reached a quarter, not at the end.
    EXPECT_EQ (calls, static_cast<int> (std::ceil (0.25 * 3.0 * sampleRate / takeBlockSize)));
}

// The messages are compared in full, so a change to their wording has to be made here too. The
// callback never asks to stop, so cancelled must stay false.
TEST_F (TakeFileTest, FilesItCannotReviewSayWhy)
{
    folder.getChildFile ("notes.wav").replaceWithText ("not audio at all");
    folder.getChildFile ("sub.wav").createDirectory();
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        { "notes.wav",
          "'notes.wav' is not an audio file (not in a known audio format: WAV, AIFF, FLAC, Ogg Vorbis, MP3)" },
        { "sub.wav", "'sub.wav' is a directory, not an audio file" },
        { "missing.wav", "no such file 'missing.wav'" },
    };
    for (const auto& c : cases)
    {
        const auto outcome =
            reviewTakeFile (folder.getChildFile (c.name), detectorSettings(), [] (double) { return true; });
        EXPECT_FALSE (outcome.take.has_value()) << c.name;
        EXPECT_FALSE (outcome.cancelled) << c.name;
        EXPECT_EQ (outcome.error, c.error);
    }
}

TEST_F (TakeFileTest, ATruncatedFileIsReviewedAsFarAsItGoes)
{
    const auto whole = writeTones ("whole.wav", { { 440.0, 2.0 } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    // Half the samples are gone (3 bytes a sample).
    const auto header = inspectAudioFileHeader (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    ASSERT_TRUE (header.sampleDataStart.has_value());
    const auto cut = folder.getChildFile ("cut.wav");
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), static_cast<size_t> (*header.sampleDataStart) + 3 * 48000));
    const auto outcome = reviewTakeFile (cut, detectorSettings(), [] (double) { return true; });
    ASSERT_TRUE (outcome.take.has_value()) << outcome.error;
    const auto& truncation = outcome.take->findings.truncation;
    ASSERT_TRUE (truncation.has_value());
    EXPECT_EQ (truncation->framesPromised, 2 * 48000);
    EXPECT_EQ (truncation->framesPresent, 48000);
    EXPECT_NEAR (outcome.take->seconds, 1.0, 1e-9);
}
} // namespace

namespace
{
/** A take held in memory, one channel, whose reader may fail from a frame on. */
class MemoryReader final : public juce::AudioFormatReader
{
public:
    explicit MemoryReader (std::vector<float> samplesToRead,
                           juce::int64 failFrom = std::numeric_limits<juce::int64>::max())
        : juce::AudioFormatReader (nullptr, "memory")
        , samples (std::move (samplesToRead))
        , failAt (failFrom)
    {
        sampleRate = ::sampleRate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = static_cast<juce::int64> (samples.size());
        numChannels = 1;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (startSampleInFile + numSamples > failAt)
            return false;
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (auto* out = reinterpret_cast<float*> (destChannels[ch]))
                std::copy_n (samples.begin() + startSampleInFile, numSamples, out + startOffsetInDestBuffer);
        return true;
    }

private:
    std::vector<float> samples;
    juce::int64 failAt;
};

/** A 440 Hz tone at half scale. */
std::vector<float> toneOf (double seconds)
{
    std::vector<float> samples (static_cast<std::size_t> (seconds * sampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                          static_cast<double> (i) / sampleRate));
    return samples;
}
} // namespace

// A take whose reading fails part way is reviewed as far as it was read, and says so, as the
// tool does with the rows it read; nothing of what was read is thrown away.
TEST_F (TakeFileTest, AReadingThatFailsPartWayKeepsWhatWasRead)
{
    TakeAudio audio;
    audio.reader = std::make_unique<MemoryReader> (toneOf (4.0), static_cast<juce::int64> (1.5 * sampleRate));
    const auto outcome = reviewTakeAudio (audio, detectorSettings(), [] (double) { return true; });
    ASSERT_TRUE (outcome.take.has_value()) << outcome.error;
    EXPECT_TRUE (outcome.take->findings.readingFailed);
    EXPECT_NEAR (outcome.take->seconds, 1.5, 512.0 / sampleRate);
    ASSERT_EQ (outcome.take->notes.size(), 1u);
    EXPECT_EQ (outcome.take->notes[0].midiNote, 69);
}

namespace
{
/** Notes of 0.3 s up and down, without rests. */
std::vector<float> notesUpAndDown (double seconds)
{
    std::vector<float> samples (static_cast<std::size_t> (seconds * sampleRate));
    const double hz[] = { 220.0, 246.94, 277.18, 293.66, 329.63, 293.66, 277.18, 246.94 };
    double phase = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        phase += 2.0 * juce::MathConstants<double>::pi * hz[(i / 14400) % std::size (hz)] / sampleRate;
        samples[i] = 0.4f * static_cast<float> (std::sin (phase));
    }
    return samples;
}

TakeAudio audioOf (std::vector<float> samples, juce::int64 failFrom = std::numeric_limits<juce::int64>::max())
{
    TakeAudio audio;
    audio.reader = std::make_unique<MemoryReader> (std::move (samples), failFrom);
    return audio;
}

AnalysisSettings reviewTrackSettings()
{
    auto settings = detectorSettings();
    settings.frequency = FrequencySource::reviewTrack;
    return settings;
}

/** Reviewing in parts of a tenth of a second on four threads: many parts under way at once. */
ReviewRequest inManyParts()
{
    ReviewRequest request;
    request.split = { 4, 4096 };
    return request;
}

void expectSameFrequencies (const std::vector<FrameRow>& actual, const std::vector<FrameRow>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ (actual[i].frequencyHz, expected[i].frequencyHz) << "row " << i;
        ASSERT_EQ (actual[i].rms, expected[i].rms) << "row " << i;
    }
}
} // namespace

// A reading that fails part way through a review in parts keeps all that was read before it,
// exactly as one pass over those samples gives it.
TEST_F (TakeFileTest, AReadingThatFailsPartWayInAReviewInPartsKeepsWhatWasRead)
{
    const auto samples = notesUpAndDown (6.0);
    const auto failFrom = static_cast<juce::int64> (4.3 * sampleRate);
    auto audio = audioOf (samples, failFrom);
    const auto outcome = reviewTakeAudio (
        audio, reviewTrackSettings(), [] (double) { return true; }, inManyParts());
    ASSERT_TRUE (outcome.take.has_value());
    const auto& take = *outcome.take;
    EXPECT_TRUE (take.findings.readingFailed);
    const auto read = failFrom / takeBlockSize * takeBlockSize;
    EXPECT_EQ (take.findings.framesRead, read);

    StreamAnalyser onePass (reviewTrackSettings(), sampleRate);
    for (juce::int64 start = 0; start < read; start += takeBlockSize)
    {
        const float* channel = samples.data() + start;
        onePass.addBlock (&channel, 1, static_cast<int> (std::min<juce::int64> (takeBlockSize, read - start)));
    }
    expectSameFrequencies (take.frames.detector, onePass.rows (FrequencySource::detector));
    expectSameFrequencies (take.frames.smoothed, onePass.rows (FrequencySource::smoothed));
    const auto wholeTrack = onePass.track (FrequencySource::reviewTrack);
    expectSameFrequencies (take.track.rows, wholeTrack.rows);
    EXPECT_EQ (take.notes.size(), findNoteEvents (wholeTrack, reviewTrackSettings()).size());
    EXPECT_GE (take.notes.size(), 14u);
}

// A review in parts stops when asked, with parts under way on other threads: no take, and no
// block read after the one that asked.
TEST_F (TakeFileTest, AReviewInPartsStopsWhenAsked)
{
    auto audio = audioOf (notesUpAndDown (20.0));
    int calls = 0;
    const auto outcome = reviewTakeAudio (
        audio, reviewTrackSettings(),
        [&] (double share)
        {
            ++calls;
            return share < 0.5;
        },
        inManyParts());
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_FALSE (outcome.take.has_value());
    EXPECT_EQ (calls, static_cast<int> (std::ceil (0.5 * 20.0 * sampleRate / takeBlockSize)));
}

// What the review finds in a take's audio besides its pitch, each on its own and none where
// there is nothing to find.
TEST_F (TakeFileTest, FindsClippingSamplesThatAreNotNumbersAndLoudAudioWithoutAPitch)
{
    auto clean = notesUpAndDown (2.0);
    auto clipped = clean;
    std::fill_n (clipped.begin() + 30000, 700, 1.0f); // from inside the 58th block of 512
    auto damaged = clean;
    damaged[100] = std::numeric_limits<float>::quiet_NaN();
    damaged[70000] = std::numeric_limits<float>::infinity();
    damaged[70001] = -std::numeric_limits<float>::infinity();
    std::vector<float> noisy = clean;
    juce::Random random (3);
    for (std::size_t i = 48000; i < 72000; ++i) // half a second of noise
        noisy[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);

    const struct
    {
        const char* name;
        std::vector<float> samples;
        std::optional<juce::int64> firstFullScale;
        std::int64_t nonFinite;
        bool unpitched;
    } cases[] = {
        { "clean", clean, std::nullopt, 0, false },
        { "clipped", clipped, 29696, 0, false },
        { "damaged", damaged, std::nullopt, 3, false },
        { "noisy", noisy, std::nullopt, 0, true },
    };
    for (const auto& c : cases)
    {
        auto audio = audioOf (c.samples);
        const auto outcome = reviewTakeAudio (
            audio, detectorSettings(), [] (double) { return true; }, inManyParts());
        ASSERT_TRUE (outcome.take.has_value()) << c.name;
        const auto& findings = outcome.take->findings;
        EXPECT_FALSE (findings.readingFailed) << c.name;
        EXPECT_FALSE (findings.truncation.has_value()) << c.name;
        EXPECT_EQ (findings.framesRead, static_cast<juce::int64> (c.samples.size())) << c.name;
        EXPECT_EQ (findings.firstFullScale, c.firstFullScale) << c.name;
        EXPECT_EQ (findings.nonFiniteSamples, c.nonFinite) << c.name;
        if (c.unpitched)
            EXPECT_NEAR (findings.loudWithoutPitchSeconds, 0.5, 0.1) << c.name;
        else
            EXPECT_EQ (findings.loudWithoutPitchSeconds, 0.0) << c.name;
    }
}

// A review asked for the plug-in's frames alone makes no figures, and its frames are those of a
// review with them.
TEST_F (TakeFileTest, AReviewWithoutFiguresGivesThePluginsFramesAlone)
{
    ReviewRequest framesOnly = inManyParts();
    framesOnly.figures = false;
    auto audio = audioOf (notesUpAndDown (3.0));
    const auto bare = reviewTakeAudio (
        audio, reviewTrackSettings(), [] (double) { return true; }, framesOnly);
    auto again = audioOf (notesUpAndDown (3.0));
    const auto full = reviewTakeAudio (
        again, reviewTrackSettings(), [] (double) { return true; }, inManyParts());
    ASSERT_TRUE (bare.take.has_value());
    ASSERT_TRUE (full.take.has_value());
    EXPECT_TRUE (bare.take->track.rows.empty());
    EXPECT_TRUE (bare.take->notes.empty());
    EXPECT_TRUE (bare.take->summary.empty());
    EXPECT_FALSE (full.take->track.rows.empty());
    expectSameFrequencies (bare.take->frames.detector, full.take->frames.detector);
    expectSameFrequencies (bare.take->frames.smoothed, full.take->frames.smoothed);
}
