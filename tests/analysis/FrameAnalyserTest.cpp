#include "analysis/FrameAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvane;

namespace
{
constexpr double sampleRate = 48000.0;

/** A voice that glides from 220 Hz up an octave and back, with a silent frame and two faint
    ones, so that frames of every kind and a moving pitch come through. */
std::vector<float> take (int frames)
{
    std::vector<float> samples (static_cast<size_t> (frames * frameLength));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto frame = static_cast<int> (i) / frameLength;
        const auto t = static_cast<double> (i) / static_cast<double> (samples.size());
        const auto hz = 220.0 * std::exp2 (1.0 - std::fabs (2.0 * t - 1.0));
        phase += 2.0 * 3.141592653589793 * hz / sampleRate;
        // Frames 4 and 5 sit either side of the level gate (energy about 0.2 and 0.41).
        const auto amplitude = frame == 3 ? 0.0 : (frame == 4 ? 0.014 : (frame == 5 ? 0.02 : 0.5));
        samples[i] = static_cast<float> (amplitude * std::sin (phase));
    }
    return samples;
}

/** The chain as its parts are documented, one whole frame at a time, for comparison. */
struct ReferenceChain
{
    PitchDetector detector;
    PitchTracker tracker;

    FrameAnalyser::FrameResult analyse (const float* frame, const FrameAnalyser::Settings& settings)
    {
        PitchTracker::Frame inputs;
        inputs.level = measureLevel (frame);
        inputs.detectedHz = detector.detect (frame, settings.sampleRate, settings.highestNote);
        inputs.rootNote = settings.rootNote;
        inputs.tuningSystem = settings.tuningSystem;
        inputs.scale = settings.scale;
        inputs.sampleRate = settings.sampleRate;

        FrameAnalyser::FrameResult result;
        result.detectedHz = inputs.detectedHz;
        result.inputLevel = inputLevelOf (frameEnergy (frame));
        result.reading = tracker.track (inputs);
        return result;
    }
};

void expectSameResult (const FrameAnalyser::FrameResult& actual, const FrameAnalyser::FrameResult& expected)
{
    EXPECT_EQ (actual.detectedHz, expected.detectedHz);
    EXPECT_EQ (actual.inputLevel, expected.inputLevel);
    EXPECT_EQ (actual.reading.frequencyHz, expected.reading.frequencyHz);
    EXPECT_EQ (actual.reading.peak, expected.reading.peak);
    EXPECT_EQ (actual.reading.rms, expected.reading.rms);
    EXPECT_EQ (actual.reading.clipping, expected.reading.clipping);
    EXPECT_EQ (actual.reading.rootNote, expected.reading.rootNote);
    EXPECT_EQ (actual.reading.scale, expected.reading.scale);
    ASSERT_EQ (actual.reading.nearestNote.has_value(), expected.reading.nearestNote.has_value());
    if (actual.reading.nearestNote.has_value())
    {
        EXPECT_EQ (actual.reading.nearestNote->midiNote, expected.reading.nearestNote->midiNote);
        EXPECT_EQ (actual.reading.nearestNote->cents, expected.reading.nearestNote->cents);
    }
}
} // namespace

TEST (FrameAnalyser, AnyRunLengthGivesTheFrameByFrameChainExactly)
{
    constexpr int frames = 12;
    const auto samples = take (frames);
    FrameAnalyser::Settings settings;
    settings.rootNote = 57;
    settings.tuningSystem = TuningSystem::just;
    settings.scale = Scale::harmonicMinor;
    settings.sampleRate = sampleRate;

    ReferenceChain reference;
    std::vector<FrameAnalyser::FrameResult> expected;
    for (int f = 0; f < frames; ++f)
        expected.push_back (reference.analyse (samples.data() + f * frameLength, settings));
    ASSERT_FALSE (expected[3].detectedHz.has_value());
    ASSERT_EQ (expected[3].inputLevel, InputLevel::silent);
    ASSERT_EQ (expected[4].inputLevel, InputLevel::tooQuiet);
    ASSERT_EQ (expected[5].inputLevel, InputLevel::loudEnough);
    ASSERT_TRUE (expected[8].reading.nearestNote.has_value());

    // Runs that end one short of a frame, exactly on one, one past it, and span several.
    for (const auto runLength : { 1, 511, 2047, 2048, 2049, 5000, frames * frameLength })
    {
        SCOPED_TRACE (runLength);
        FrameAnalyser analyser;
        std::vector<FrameAnalyser::FrameResult> results;
        for (int start = 0; start < frames * frameLength; start += runLength)
            analyser.feed (
                samples.data() + start, std::min (runLength, frames * frameLength - start), [&] { return settings; },
                [&] (const FrameAnalyser::FrameResult& r) { results.push_back (r); });

        ASSERT_EQ (results.size(), expected.size());
        for (size_t f = 0; f < results.size(); ++f)
        {
            SCOPED_TRACE (f);
            expectSameResult (results[f], expected[f]);
        }
        EXPECT_EQ (analyser.samplesGathered(), 0);
        EXPECT_EQ (analyser.history().count, frames);
        EXPECT_EQ (analyser.history().writeIndex, frames);
    }
}

TEST (FrameAnalyser, GathersUpToAFrameAndReadsTheSettingsWhenTheFrameIsComplete)
{
    const auto samples = take (2);
    FrameAnalyser analyser;

    EXPECT_EQ (analyser.gather (samples.data(), 2000), 2000);
    EXPECT_FALSE (analyser.isFrameComplete());
    EXPECT_EQ (analyser.samplesToCompleteFrame(), 48);
    EXPECT_EQ (analyser.gather (samples.data() + 2000, 100), 48) << "a frame never takes more than it lacks";
    EXPECT_TRUE (analyser.isFrameComplete());
    EXPECT_EQ (analyser.gather (samples.data() + 2048, 10), 0) << "nothing more until the frame is analysed";

    FrameAnalyser::Settings settings;
    settings.sampleRate = sampleRate;
    settings.rootNote = 64;
    EXPECT_EQ (analyser.analyse (settings).reading.rootNote, 64);
    EXPECT_EQ (analyser.samplesToCompleteFrame(), frameLength);

    // Settings that change while a run is fed reach each frame as they stand at its end.
    int asked = 0;
    std::vector<int> roots;
    analyser.feed (
        samples.data(), 2 * frameLength,
        [&]
        {
            settings.rootNote = 40 + asked++;
            return settings;
        },
        [&] (const FrameAnalyser::FrameResult& r) { roots.push_back (r.reading.rootNote); });
    EXPECT_EQ (roots, (std::vector<int> { 40, 41 }));
}

TEST (FrameAnalyser, EachFrameListensUpToTheHighestNoteItsSettingsGive)
{
    // A6 (1760 Hz) held over four frames, analysed with the highest note at C6, C7, G#6 and C8:
    // only a highest note at or above A6 hears it at its pitch, frame by frame as the settings
    // change, and every frame is what the chain of parts gives.
    std::vector<float> samples (static_cast<size_t> (4 * frameLength));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float> (
            0.5 * std::sin (2.0 * 3.141592653589793 * 1760.0 * static_cast<double> (i) / sampleRate));
    const int highestNotes[] = { defaultHighestNote, 96, 92, 108 };
    const bool heard[] = { false, true, false, true };

    FrameAnalyser::Settings settings;
    settings.sampleRate = sampleRate;
    ReferenceChain reference;
    FrameAnalyser analyser;
    int frame = 0;
    analyser.feed (
        samples.data(), static_cast<int> (samples.size()),
        [&]
        {
            settings.highestNote = highestNotes[frame];
            return settings;
        },
        [&] (const FrameAnalyser::FrameResult& result)
        {
            SCOPED_TRACE (frame);
            expectSameResult (result, reference.analyse (samples.data() + frame * frameLength, settings));
            EXPECT_EQ (result.detectedHz.has_value() && std::fabs (*result.detectedHz - 1760.0f) < 5.0f, heard[frame])
                << "highest note " << highestNotes[frame];
            ++frame;
        });
    EXPECT_EQ (frame, 4);
}
