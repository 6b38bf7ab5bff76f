#include "analysis/PitchTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

namespace
{
PitchTracker::Frame voiced (float hz, double sampleRate = 48000.0, int root = 60,
                            TuningSystem tuning = TuningSystem::equalTemperament, Scale scale = Scale::major)
{
    PitchTracker::Frame frame;
    frame.detectedHz = hz;
    frame.rootNote = root;
    frame.tuningSystem = tuning;
    frame.scale = scale;
    frame.sampleRate = sampleRate;
    return frame;
}

PitchTracker::Frame unvoiced (double sampleRate = 48000.0)
{
    auto frame = voiced (0.0f, sampleRate);
    frame.detectedHz.reset();
    return frame;
}

float alphaAt (double sampleRate)
{
    return static_cast<float> (1.0 - std::exp (-(2048.0 / sampleRate) / 0.2));
}
} // namespace

TEST (NearestStep, ExamplesAcrossScalesAndTunings)
{
    const auto c4 = rootFrequency (60);
    struct Case
    {
        const char* name;
        float hz;
        int root;
        TuningSystem tuning;
        Scale scale;
        int expectedStep;
        float expectedCents;
        float centsTolerance;
    };
    const Case cases[] = {
        { "A4 in C major", 440.0f, 60, TuningSystem::equalTemperament, Scale::major, 9, 0.0f, 0.01f },
        { "270 Hz goes to C4, the sharp neighbour is not in the scale", 270.0f, 60, TuningSystem::equalTemperament,
          Scale::major, 0, 54.5f, 0.1f },
        { "just major third", 1.25f * c4, 60, TuningSystem::just, Scale::major, 4, 0.0f, 0.01f },
        { "just major third against equal temperament", 1.25f * c4, 60, TuningSystem::equalTemperament, Scale::major, 4,
          -13.69f, 0.02f },
        { "just fifth above A4, chromatic", 660.0f, 69, TuningSystem::just, Scale::chromatic, 7, 0.0f, 0.01f },
        { "octave above A4, chromatic just", 880.0f, 69, TuningSystem::just, Scale::chromatic, 12, 0.0f, 0.01f },
        { "octave below A4, chromatic just", 220.0f, 69, TuningSystem::just, Scale::chromatic, -12, 0.0f, 0.01f },
        { "just minor seventh below the root", 0.9f * 440.0f, 69, TuningSystem::just, Scale::chromatic, -2, 0.0f,
          0.01f },
        { "chromatic equal rounds to the nearest semitone", 452.0f, 69, TuningSystem::equalTemperament,
          Scale::chromatic, 0, 46.6f, 0.1f },
        { "chromatic equal above half a semitone", 454.0f, 69, TuningSystem::equalTemperament, Scale::chromatic, 1,
          -45.77f, 0.1f },
        { "chromatic equal below the root", 426.0f, 69, TuningSystem::equalTemperament, Scale::chromatic, -1, 44.0f,
          0.1f },
        { "blues b5 and 5 are both steps", rootFrequency (66), 60, TuningSystem::equalTemperament, Scale::blues, 6,
          0.0f, 0.01f },
        { "below the root in minor pentatonic", rootFrequency (58), 60, TuningSystem::equalTemperament,
          Scale::minorPentatonic, -2, 0.0f, 0.01f },
        { "two octaves down in a sparse scale", rootFrequency (36), 60, TuningSystem::just, Scale::wholeTone, -24, 0.0f,
          0.01f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto note = nearestScaleStep (c.hz, c.root, c.tuning, c.scale);
        ASSERT_TRUE (note.has_value());
        EXPECT_EQ (note->semitonesAboveRoot, c.expectedStep);
        EXPECT_EQ (note->midiNote, c.root + c.expectedStep);
        EXPECT_NEAR (note->cents, c.expectedCents, c.centsTolerance);
    }
}

TEST (NearestStep, ChromaticEqualHalvesGoAwayFromTheRoot)
{
    const auto root = rootFrequency (60);
    // Just past the half-way point either side, and a hair short of it.
    EXPECT_EQ (
        nearestScaleStep (root * std::exp2 (50.01f / 1200.0f), 60, TuningSystem::equalTemperament, Scale::chromatic)
            ->semitonesAboveRoot,
        1);
    EXPECT_EQ (
        nearestScaleStep (root * std::exp2 (49.99f / 1200.0f), 60, TuningSystem::equalTemperament, Scale::chromatic)
            ->semitonesAboveRoot,
        0);
    EXPECT_EQ (
        nearestScaleStep (root * std::exp2 (-50.01f / 1200.0f), 60, TuningSystem::equalTemperament, Scale::chromatic)
            ->semitonesAboveRoot,
        -1);
}

TEST (NearestStep, NothingOutsideMidiOrWithoutAPositivePitch)
{
    EXPECT_FALSE (nearestScaleStep (4.0f, 36, TuningSystem::equalTemperament, Scale::chromatic).has_value());
    EXPECT_FALSE (nearestScaleStep (14000.0f, 78, TuningSystem::just, Scale::chromatic).has_value());
    EXPECT_TRUE (nearestScaleStep (12000.0f, 78, TuningSystem::equalTemperament, Scale::chromatic).has_value()); // 127
    EXPECT_FALSE (nearestScaleStep (0.0f, 60, TuningSystem::equalTemperament, Scale::major).has_value());
    EXPECT_FALSE (nearestScaleStep (-440.0f, 60, TuningSystem::equalTemperament, Scale::major).has_value());
    EXPECT_FALSE (nearestScaleStep (std::numeric_limits<float>::quiet_NaN(), 60, TuningSystem::just, Scale::chromatic)
                      .has_value());
    EXPECT_FALSE (
        nearestScaleStep (std::numeric_limits<float>::infinity(), 60, TuningSystem::equalTemperament, Scale::chromatic)
            .has_value());

    // Other scales search four octaves either side and no further.
    const auto far = nearestScaleStep (rootFrequency (60) * 64.0f, 60, TuningSystem::equalTemperament, Scale::major);
    ASSERT_TRUE (far.has_value());
    EXPECT_EQ (far->semitonesAboveRoot, 48);
    EXPECT_NEAR (far->cents, 2400.0f, 0.1f);
}

TEST (Tracker, SmoothsWithTheFrameTimeConstant)
{
    PitchTracker tracker;
    EXPECT_EQ (*tracker.track (voiced (440.0f)).frequencyHz, 440.0f) << "the first pitch is taken as it is";

    const auto alpha = alphaAt (48000.0);
    EXPECT_EQ (PitchTracker::smoothingWeight (48000.0), alpha);
    EXPECT_GT (alpha, 0.18f);
    EXPECT_LT (alpha, 0.2f);
    const auto second = tracker.track (voiced (460.0f));
    EXPECT_EQ (*second.frequencyHz, 460.0f * alpha + (1.0f - alpha) * 440.0f);
    EXPECT_NEAR (*second.frequencyHz, 440.0f + 20.0f * alpha, 1.0e-4f);
}

TEST (Tracker, AFrameWithoutPitchResetsTheSmoothing)
{
    PitchTracker tracker;
    tracker.track (voiced (440.0f));
    const auto gap = tracker.track (unvoiced());
    EXPECT_FALSE (gap.frequencyHz.has_value());
    EXPECT_FALSE (gap.nearestNote.has_value());
    EXPECT_EQ (*tracker.track (voiced (460.0f)).frequencyHz, 460.0f);
}

TEST (Tracker, WithoutASampleRateEveryFrameStandsAlone)
{
    for (const double rate : { 0.0, -1.0 })
    {
        PitchTracker tracker;
        tracker.track (voiced (440.0f, rate));
        EXPECT_EQ (*tracker.track (voiced (460.0f, rate)).frequencyHz, 460.0f);
    }
}

TEST (Tracker, ReadingCarriesTheFrameInputs)
{
    PitchTracker tracker;
    auto frame = voiced (331.0f, 44100.0, 64, TuningSystem::just, Scale::dorian);
    frame.level = { 0.5f, 0.25f };
    const auto reading = tracker.track (frame);
    EXPECT_EQ (reading.peak, 0.5f);
    EXPECT_EQ (reading.rms, 0.25f);
    EXPECT_FALSE (reading.clipping);
    EXPECT_EQ (reading.rootNote, 64);
    EXPECT_EQ (reading.tuningSystem, TuningSystem::just);
    EXPECT_EQ (reading.scale, Scale::dorian);
    ASSERT_TRUE (reading.nearestNote.has_value());
    EXPECT_EQ (reading.nearestNote->midiNote, 64); // 331 Hz is E4 itself
}

TEST (Tracker, ClippingFromThePeakThreshold)
{
    struct Case
    {
        float peak;
        bool clipping;
    };
    const Case cases[] = {
        { 0.9886f, true }, { std::nextafter (0.9886f, 0.0f), false }, { 1.0f, true }, { 0.0f, false }
    };
    for (const auto& c : cases)
    {
        PitchTracker tracker;
        auto frame = unvoiced();
        frame.level.peak = c.peak;
        EXPECT_EQ (tracker.track (frame).clipping, c.clipping) << c.peak;
    }
}

TEST (Tracker, HistoryRingWrapsAfterItsCapacity)
{
    PitchTracker tracker;
    for (int i = 0; i < 1025; ++i)
        tracker.track (i % 2 == 0 ? voiced (200.0f + static_cast<float> (i), 0.0) : unvoiced (0.0));

    const auto& history = tracker.history();
    EXPECT_EQ (history.count, 1024);
    EXPECT_EQ (history.writeIndex, 1);
    EXPECT_EQ (history.frequencies[0], 1224.0f) << "frame 1024 overwrote the first slot";
    EXPECT_EQ (history.frequencies[1], 0.0f) << "frame 1, unvoiced, is now the oldest";
    EXPECT_EQ (history.frequencies[2], 202.0f);
    EXPECT_EQ (history.frequencies[1023], 0.0f);
}

TEST (Tracker, HistoryGrowsUpToCapacity)
{
    PitchTracker tracker;
    EXPECT_EQ (tracker.history().count, 0);
    tracker.track (voiced (300.0f));
    tracker.track (unvoiced());
    EXPECT_EQ (tracker.history().count, 2);
    EXPECT_EQ (tracker.history().writeIndex, 2);
    EXPECT_EQ (tracker.history().frequencies[0], 300.0f);
    EXPECT_EQ (tracker.history().frequencies[1], 0.0f);
}
