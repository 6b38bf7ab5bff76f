// An hour of singing, fast-forwarded through the real processor and its real analysis thread:
// a voice holds a note of the scale for a few seconds, stops, and sings the next. After every
// note the published reading and history must name that note, no frame may have been dropped,
// and the heap must not grow. Not part of make test; make soak runs it
// (CORVANE_SOAK_HOURS sets the length, 1 by default).
#include "GuiTestSupport.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace testing_support;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double noteSeconds = 3.0, restSeconds = 0.25;
constexpr int majorScaleNotes[] = { 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72 };

double hoursToSoak()
{
    const auto* text = std::getenv ("CORVANE_SOAK_HOURS");
    const auto hours = text != nullptr ? std::atof (text) : 1.0;
    return hours > 0.0 ? hours : 1.0;
}

/** VmRSS of this process, read with plain system calls so that measuring allocates nothing. */
long residentKilobytes()
{
    char text[4096] = {};
    const auto file = ::open ("/proc/self/status", O_RDONLY);
    if (file < 0)
        return -1;
    const auto length = ::read (file, text, sizeof (text) - 1);
    ::close (file);
    const auto* line = length > 0 ? std::strstr (text, "VmRSS:") : nullptr;
    return line != nullptr ? std::atol (line + 6) : -1;
}

double heapInUse()
{
    return static_cast<double> (mallinfo2().uordblks);
}

/** A voice: a fundamental with two overtones, silent during the rest before each note. */
class Voice
{
public:
    void fill (juce::AudioBuffer<float>& buffer, int midiNote, bool resting)
    {
        const auto hz = 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            float sample = 0.0f;
            if (! resting)
            {
                phase = std::fmod (phase + hz / sampleRate, 1.0);
                const auto angle = 2.0 * juce::MathConstants<double>::pi * phase;
                sample = static_cast<float> (0.4 * std::sin (angle) + 0.15 * std::sin (2 * angle) +
                                             0.08 * std::sin (3 * angle));
            }
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, sample);
        }
    }

private:
    double phase = 0.0;
};

double centsBetween (double hz, int midiNote)
{
    return 1200.0 * std::log2 (hz / (440.0 * std::pow (2.0, (midiNote - 69) / 12.0)));
}
} // namespace

TEST (Soak, AnHourOfSingingStaysConsistentAndTheHeapStaysFlat)
{
    const auto hours = hoursToSoak();
    const auto blocksPerNote = static_cast<int> (noteSeconds * sampleRate) / blockSize;
    const auto restBlocks = static_cast<int> (restSeconds * sampleRate) / blockSize;
    const auto totalNotes = static_cast<int> (std::ceil (hours * 3600.0 / noteSeconds));

    auto processor = makeProcessor (sampleRate, 2, 0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Voice voice;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::int64 fed = 0;
    int notes = 0, wrongReadings = 0, wrongHistories = 0;
    double heapBaseline = -1.0, largestHeapGrowth = 0.0;
    long rssBaseline = -1, largestRssGrowth = 0;

    while (notes < totalNotes)
    {
        const auto note = majorScaleNotes[notes % static_cast<int> (std::size (majorScaleNotes))];
        for (int block = 0; block < blocksPerNote; ++block)
        {
            // Fast-forward, but never faster than the analysis: the FIFO must not overflow.
            while (ProcessorTestAccess::pendingSamples (*processor) >
                   CorvanepluginAudioProcessor::fifoCapacity - 4 * blockSize)
                std::this_thread::yield();
            voice.fill (buffer, note, block < restBlocks);
            processor->processBlock (buffer, midi);
            fed += blockSize;
        }

        // Wait until every whole frame fed so far has been analysed and published.
        const auto expectedFrames = fed / corvane::frameLength;
        const auto expectedIndex = static_cast<int> (expectedFrames % corvane::PitchHistory::capacity);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor->latestHistory().writeIndex == expectedIndex; }, 10000))
            << "frames were lost by note " << notes;

        const auto reading = processor->latestReading();
        const auto history = processor->latestHistory();
        const auto newest = history.frequencies[static_cast<size_t> (
            (history.writeIndex + corvane::PitchHistory::capacity - 1) % corvane::PitchHistory::capacity)];
        if (! reading.frequencyHz.has_value() || std::abs (centsBetween (*reading.frequencyHz, note)) > 5.0 ||
            ! reading.nearestNote.has_value() || reading.nearestNote->midiNote != note)
        {
            ++wrongReadings;
            std::printf ("note %d (MIDI %d): reading %.3f Hz, nearest %d\n", notes, note,
                         reading.frequencyHz.value_or (0.0f), reading.nearestNote ? reading.nearestNote->midiNote : -1);
        }
        if (! (newest > 0.0f) || std::abs (centsBetween (newest, note)) > 5.0)
        {
            ++wrongHistories;
            std::printf ("note %d (MIDI %d): newest history entry %.3f Hz\n", notes, note,
                         static_cast<double> (newest));
        }
        for (const auto hz : history.frequencies)
            ASSERT_TRUE (hz == 0.0f || (hz > 60.0f && hz < 1100.0f)) << hz;
        ++notes;

        // The first minute settles caches; from then on the heap must stay where it was.
        if (fed >= static_cast<juce::int64> (60.0 * sampleRate))
        {
            if (heapBaseline < 0.0)
            {
                heapBaseline = heapInUse();
                rssBaseline = residentKilobytes();
            }
            largestHeapGrowth = std::max (largestHeapGrowth, heapInUse() - heapBaseline);
            largestRssGrowth = std::max (largestRssGrowth, residentKilobytes() - rssBaseline);
        }
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::printf ("soak: %.2f h of audio (%d notes, %lld frames) in %.0f s, %.0fx real time; heap growth %.0f bytes, "
                 "resident growth %ld KB\n",
                 hours, notes, static_cast<long long> (fed / corvane::frameLength), seconds, hours * 3600.0 / seconds,
                 largestHeapGrowth, largestRssGrowth);
    EXPECT_EQ (wrongReadings, 0) << "of " << notes << " notes";
    EXPECT_EQ (wrongHistories, 0) << "of " << notes << " notes";
    // A message in flight between the framework's threads (a timer's callback, say) holds a
    // few dozen bytes until delivered, so a reading may catch one; a leak of even one small
    // object per note would pass 4 KB within minutes, and one per frame within seconds.
    EXPECT_LE (largestHeapGrowth, 4096.0) << "bytes";
    EXPECT_LE (largestRssGrowth, 1024) << "KB";
}
