// A long stream analysed in parts on several threads gives what one pass gives, bit for bit:
// the plug-in's frames (smoothed and detector), the review track with its confidence and
// envelope, and the notes and summary made from it, wherever the parts' borders fall.
#include "review/ChunkedAnalyser.h"
#include "review/NoteEvents.h"
#include "review/StreamAnalyser.h"
#include "review/TakeSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace corvane;
using namespace corvane::review;

namespace
{
/** A stereo phrase: notes of 0.37 s (so that borders fall inside them) with a vibrato, a rest
    and a long silence, the left channel loud first and the right one from half way (the
    analysed channel switches there), then the left a little louder than the right from five
    sixths on, too little to switch back; any length. */
std::vector<std::vector<float>> phrase (double rate, long long length)
{
    std::vector<std::vector<float>> channels (2, std::vector<float> (static_cast<std::size_t> (length)));
    const int steps[] = { 0, 4, 7, 12, -1, 11, 7, 5, 2 }; // -1: a rest
    double phase = 0.0;
    for (long long i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto step = steps[static_cast<std::size_t> (t / 0.37) % std::size (steps)];
        const auto silent = step < 0 || (t > 2.0 && t < 2.6);
        const auto midi = 57.0 + step + 0.3 * std::sin (2.0 * std::numbers::pi * 5.5 * t);
        phase += 2.0 * std::numbers::pi * 440.0 * std::exp2 ((midi - 69.0) / 12.0) / rate;
        const auto sample =
            silent ? 0.0 : 0.3 * (std::sin (phase) + 0.4 * std::sin (2.0 * phase) + 0.2 * std::sin (3.0 * phase));
        const auto share = static_cast<double> (i) / static_cast<double> (length);
        const auto left = share < 0.5 ? 1.0 : share < 5.0 / 6.0 ? 0.1 : 1.0;
        const auto right = share < 0.5 ? 0.1 : share < 5.0 / 6.0 ? 1.0 : 0.8;
        channels[0][static_cast<std::size_t> (i)] = static_cast<float> (left * sample);
        channels[1][static_cast<std::size_t> (i)] = static_cast<float> (right * sample);
    }
    return channels;
}

template <typename Analyser>
void feed (Analyser& analyser, const std::vector<std::vector<float>>& channels, int blockSize)
{
    const auto length = channels[0].size();
    for (std::size_t start = 0; start < length; start += static_cast<std::size_t> (blockSize))
    {
        const float* pointers[] = { channels[0].data() + start, channels[1].data() + start };
        analyser.addBlock (
            pointers, 2,
            static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSize), length - start)));
    }
}

void expectSameRows (const std::vector<FrameRow>& parted, const std::vector<FrameRow>& whole, const char* what)
{
    ASSERT_EQ (parted.size(), whole.size()) << what;
    for (std::size_t i = 0; i < whole.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << what << " row " << i);
        ASSERT_EQ (parted[i].frequencyHz, whole[i].frequencyHz);
        ASSERT_EQ (parted[i].nearest, whole[i].nearest);
        ASSERT_EQ (parted[i].level, whole[i].level);
        ASSERT_EQ (parted[i].peak, whole[i].peak);
        ASSERT_EQ (parted[i].rms, whole[i].rms);
        ASSERT_EQ (parted[i].clipping, whole[i].clipping);
    }
}

struct Case
{
    const char* name;
    double rate;
    double seconds;
    long long extraSamples; // beyond the seconds: an odd length
    long long partSamples;
    int threads;
    int blockSize; // as the stream arrives
};

// Parts of one frame's length up to several seconds; the 96 kHz track's frame reaches past a
// part by more than a plug-in frame, the 22.05 kHz one's by less; blocks of the reader's size
// and of sizes that cut frames anywhere.
const Case cases[] = {
    { "48 kHz, parts of 2048, 4 threads", 48000.0, 4.0, 777, 2048, 4, 512 },
    { "48 kHz, parts of 10000, 3 threads", 48000.0, 4.0, 1, 10000, 3, 300 },
    { "48 kHz, parts of a second, 2 threads", 48000.0, 4.0, 2047, 48000, 2, 4096 },
    { "48 kHz, one part at a time", 48000.0, 4.0, 513, 20000, 1, 512 },
    { "96 kHz, 8 threads", 96000.0, 3.0, 999, 12000, 8, 512 },
    { "22.05 kHz, 5 threads", 22050.0, 4.0, 3, 3000, 5, 441 },
    { "44.1 kHz, shorter than one part", 44100.0, 0.5, 17, 1 << 17, 4, 512 },
};

TEST (ChunkedAnalyser, GivesWhatOnePassGivesWhereverThePartsBordersFall)
{
    AnalysisSettings settings;
    settings.rootNote = 57;
    settings.scale = Scale::chromatic;
    settings.frequency = FrequencySource::reviewTrack;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto length = static_cast<long long> (c.seconds * c.rate) + c.extraSamples;
        const auto channels = phrase (c.rate, length);

        // The channel is chosen per block, so both are fed the same blocks.
        StreamAnalyser onePass (settings, c.rate);
        feed (onePass, channels, c.blockSize);
        ChunkedAnalyser parted (settings, c.rate, true, { c.threads, c.partSamples });
        feed (parted, channels, c.blockSize);
        parted.finish();
        // Several parts, but for the take shorter than one.
        if (c.seconds > 1.0)
        {
            ASSERT_GE (length / parted.partSamples(), 3);
        }

        expectSameRows (parted.frames().smoothed, onePass.rows (FrequencySource::smoothed), "smoothed");
        expectSameRows (parted.frames().detector, onePass.rows (FrequencySource::detector), "detector");
        const auto partedTrack = parted.track (FrequencySource::reviewTrack);
        const auto wholeTrack = onePass.track (FrequencySource::reviewTrack);
        ASSERT_FALSE (wholeTrack.rows.empty());
        expectSameRows (partedTrack.rows, wholeTrack.rows, "review track");
        EXPECT_EQ (partedTrack.confidence, wholeTrack.confidence);
        EXPECT_EQ (partedTrack.envelope.meanSquares, wholeTrack.envelope.meanSquares);
        EXPECT_EQ (partedTrack.envelope.secondsPerBlock, wholeTrack.envelope.secondsPerBlock);
        EXPECT_EQ (partedTrack.clock.secondsPerRow, wholeTrack.clock.secondsPerRow);
        EXPECT_EQ (partedTrack.clock.originSeconds, wholeTrack.clock.originSeconds);

        const auto partedNotes = findNoteEvents (partedTrack, settings);
        const auto wholeNotes = findNoteEvents (wholeTrack, settings);
        ASSERT_FALSE (wholeNotes.empty());
        ASSERT_EQ (partedNotes.size(), wholeNotes.size());
        for (std::size_t n = 0; n < wholeNotes.size(); ++n)
        {
            EXPECT_EQ (partedNotes[n].firstFrame, wholeNotes[n].firstFrame);
            EXPECT_EQ (partedNotes[n].endFrame, wholeNotes[n].endFrame);
            EXPECT_EQ (partedNotes[n].midiNote, wholeNotes[n].midiNote);
            EXPECT_EQ (partedNotes[n].figures.medianCents, wholeNotes[n].figures.medianCents);
        }
        const auto partedSummary = summarise (partedTrack.rows);
        const auto wholeSummary = summarise (wholeTrack.rows);
        ASSERT_EQ (partedSummary.size(), wholeSummary.size());
        for (std::size_t n = 0; n < wholeSummary.size(); ++n)
        {
            EXPECT_EQ (partedSummary[n].midiNote, wholeSummary[n].midiNote);
            EXPECT_EQ (partedSummary[n].frames, wholeSummary[n].frames);
            EXPECT_EQ (partedSummary[n].meanCents, wholeSummary[n].meanCents);
        }
    }
}

/** Notes that each begin while the ones before still ring in the room: the review hears each new
    note through the cancellation of the ringing one and through what it adds to the sound before
    it, which follows the steps after an onset for a while, so a part's border that falls in that
    stretch, or between an onset and the frame heard before it, must carry what one pass carries
    across it. */
struct RingingPhrase
{
    const char* name;
    std::vector<double> notesHz;
    std::vector<double> weights; // of each note's harmonics
    double ringTimeConstant;     // seconds for a ringing note to fall by 1/e
};

std::vector<std::vector<float>> ringingPhrase (const RingingPhrase& phrase, double rate, long long length)
{
    constexpr double noteSeconds = 0.68, onsetIntoRing = 0.08;
    std::vector<float> mono (static_cast<std::size_t> (length));
    for (long long i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        double sample = 0.0;
        for (std::size_t n = 0; n < phrase.notesHz.size(); ++n)
        {
            const auto onset = 0.1 + static_cast<double> (n) * noteSeconds;
            const auto release = onset + noteSeconds - onsetIntoRing;
            if (t < onset)
                continue;
            const auto gain =
                t < release ? std::min (1.0, (t - onset) / 0.01) : std::exp (-(t - release) / phrase.ringTimeConstant);
            for (std::size_t h = 0; h < phrase.weights.size(); ++h)
                sample += gain * phrase.weights[h] *
                          std::sin (2.0 * std::numbers::pi * static_cast<double> (h + 1) * phrase.notesHz[n] * t);
        }
        mono[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * sample);
    }
    return { mono, mono };
}

TEST (ChunkedAnalyser, ANoteHeardThroughTheRingBeforeItIsHeardSoAcrossAPartsBorder)
{
    AnalysisSettings settings;
    settings.scale = Scale::chromatic;
    settings.frequency = FrequencySource::reviewTrack;
    constexpr double rate = 48000.0;
    const RingingPhrase phrases[] = {
        { "a sung B3, D4, G3, D4, A3, each under the tail of the one before",
          { 246.94, 293.66, 196.0, 293.66, 220.0 },
          { 0.03, 0.1, 0.4, 0.2, 0.05 },
          0.2 },
        { "an arpeggio in a long room, its E5 a harmonic of the chord ringing under it",
          { 220.0, 275.0, 330.0, 440.0, 660.0 },
          { 0.5, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1 },
          0.6 },
    };
    for (const auto& phrase : phrases)
    {
        SCOPED_TRACE (phrase.name);
        const auto channels = ringingPhrase (phrase, rate, static_cast<long long> (3.6 * rate) + 333);
        StreamAnalyser onePass (settings, rate);
        feed (onePass, channels, 512);
        const auto wholeTrack = onePass.track (FrequencySource::reviewTrack);
        // Parts of two frames up to half a second: borders at every place after an onset.
        for (const long long partSamples : { 4096LL, 6144LL, 10240LL, 24576LL })
        {
            SCOPED_TRACE (testing::Message() << "parts of " << partSamples);
            ChunkedAnalyser parted (settings, rate, true, { 3, partSamples });
            feed (parted, channels, 512);
            parted.finish();
            const auto partedTrack = parted.track (FrequencySource::reviewTrack);
            expectSameRows (partedTrack.rows, wholeTrack.rows, "review track");
            EXPECT_EQ (partedTrack.confidence, wholeTrack.confidence);
        }
    }
}

TEST (ChunkedAnalyser, WithoutTheReviewTrackGivesThePluginsFramesAlone)
{
    AnalysisSettings settings;
    const auto channels = phrase (48000.0, 48000 * 3 + 5);
    StreamAnalyser onePass (settings, 48000.0, false);
    feed (onePass, channels, 512);
    ChunkedAnalyser parted (settings, 48000.0, false, { 3, 4096 });
    feed (parted, channels, 512);
    parted.finish();
    expectSameRows (parted.frames().smoothed, onePass.rows (FrequencySource::smoothed), "smoothed");
    expectSameRows (parted.frames().detector, onePass.rows (FrequencySource::detector), "detector");
    EXPECT_TRUE (parted.track (FrequencySource::reviewTrack).rows.empty());
}
} // namespace
