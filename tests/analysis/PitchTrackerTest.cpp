#include "analysis/PitchTracker.h"
#include "analysis/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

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

/** The signed distance in cents as the search measures it, in single precision, so that a test
    can tell a tie that is exact in float arithmetic from one that only looks exact on paper. */
float centsFrom (float hz, float targetHz)
{
    return 1200.0f * std::log2 (hz / targetHz);
}

/** The pitch some cents above (or, negative, below) a root note, worked out in double precision. */
float centsAway (int root, double cents)
{
    return static_cast<float> (static_cast<double> (rootFrequency (root)) * std::exp2 (cents / 1200.0));
}

/** The three searches: a scale other than chromatic (in either tuning), chromatic equal
    temperament and chromatic just intonation. */
struct SearchPath
{
    const char* name;
    TuningSystem tuning;
    Scale scale;
};

constexpr SearchPath everyPath[] = {
    { "equal, major", TuningSystem::equalTemperament, Scale::major },
    { "just, major", TuningSystem::just, Scale::major },
    { "equal, chromatic", TuningSystem::equalTemperament, Scale::chromatic },
    { "just, chromatic", TuningSystem::just, Scale::chromatic },
};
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

// The octave is where the searches fold or wrap: just chromatic folds every pitch into the
// octave above the root, so a pitch a little flat of any octave (the root itself included)
// folds to the top of that octave and needs the octave among its candidates. Major keeps its
// seventh, the nearest rival of the octave, in every path.
TEST (NearestStep, PitchesEitherSideOfAnOctaveOfTheRootReadAsThatOctave)
{
    const int roots[] = { 36, 60, 78 };
    const int octaves[] = { -12, 0, 12 };
    const double offsets[] = { -40.0, -1.0, 1.0, 40.0 };

    for (const auto& path : everyPath)
        for (const auto root : roots)
            for (const auto octave : octaves)
                for (const auto offset : offsets)
                {
                    SCOPED_TRACE (std::string (path.name) + ", root " + std::to_string (root) + ", " +
                                  std::to_string (offset) + " cents from step " + std::to_string (octave));
                    const auto note =
                        nearestScaleStep (centsAway (root, 100.0 * octave + offset), root, path.tuning, path.scale);
                    ASSERT_TRUE (note.has_value());
                    EXPECT_EQ (note->semitonesAboveRoot, octave);
                    EXPECT_NEAR (note->cents, offset, 0.01f);
                }
}

// Exact float ties meet only the steps of a scale other than chromatic in just intonation, all
// across a 10:9 gap (9:8 to 5:4, 3:2 to 5:3, 9:5 to the octave): for no root from C2 to F#5 do
// two equal-tempered steps, or two candidates of the chromatic just search, ever lie at equal
// float distances. The rows are pitches whose two distances compare equal as the search
// computes them.
TEST (NearestStep, ExactTiesBetweenScaleStepsGoToTheLowerStep)
{
    struct Case
    {
        const char* name;
        float hz;
        int root;
        Scale scale;
        int lowerStep;
        int higherStep;
    };
    const Case cases[] = {
        { "D and E above C", 310.249725f, 60, Scale::major, 2, 4 },
        { "G and A below C", 206.83316f, 60, Scale::major, -5, -3 },
        { "the minor seventh below the root and the root", 417.420654f, 69, Scale::minor, -2, 0 },
        { "the minor seventh and the octave above", 834.841309f, 69, Scale::minor, 10, 12 },
        { "the minor seventh and the octave, an octave down", 208.710327f, 69, Scale::minorPentatonic, -14, -12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rootHz = rootFrequency (c.root);
        const auto lower = centsFrom (c.hz, stepFrequency (TuningSystem::just, rootHz, c.lowerStep));
        const auto higher = centsFrom (c.hz, stepFrequency (TuningSystem::just, rootHz, c.higherStep));
        ASSERT_EQ (std::fabs (lower), std::fabs (higher)) << "not an exact tie";

        const auto note = nearestScaleStep (c.hz, c.root, TuningSystem::just, c.scale);
        ASSERT_TRUE (note.has_value());
        EXPECT_EQ (note->semitonesAboveRoot, c.lowerStep);
        EXPECT_EQ (note->cents, lower);
        EXPECT_GT (note->cents, 0.0f);
    }
}

// Chromatic equal temperament rounds the distance from the root in semitones, halves away from
// the root, whichever side of it they lie on and at either octave.
TEST (NearestStep, ChromaticEqualExactHalvesGoAwayFromTheRoot)
{
    struct Case
    {
        float hz;
        float semitones; // from the root, exactly as the search computes it
        int expectedStep;
    };
    const Case cases[] = {
        { 380.83606f, 6.5f, 7 },   { 403.48175f, 7.5f, 8 },    { 201.740875f, -4.5f, -5 },
        { 190.41803f, -5.5f, -6 }, { 508.355133f, 11.5f, 12 }, { 127.088799f, -12.5f, -13 },
    };
    const auto rootHz = rootFrequency (60);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        ASSERT_EQ (centsFrom (c.hz, rootHz) / 100.0f, c.semitones) << "not an exact half";

        const auto note = nearestScaleStep (c.hz, 60, TuningSystem::equalTemperament, Scale::chromatic);
        ASSERT_TRUE (note.has_value());
        EXPECT_EQ (note->semitonesAboveRoot, c.expectedStep);
        EXPECT_NEAR (note->cents, c.expectedStep > 0 ? -50.0f : 50.0f, 0.001f);
    }
}

// The extremes a singer can reach in the plug-in: the lowest and highest root with the lowest
// and highest pitch the detector reports. The highest pitch over the lowest root lies 48 steps
// up, at the edge of what other scales search.
TEST (NearestStep, LowestAndHighestRootWithTheDetectableExtremes)
{
    const auto lowest = static_cast<float> (PitchDetector::lowestAcceptedHz);   // C2 - 50.011 cents
    const auto highest = static_cast<float> (PitchDetector::highestAcceptedHz); // C6 + 49.996 cents
    struct Case
    {
        float hz;
        int root;
        TuningSystem tuning;
        Scale scale;
        int expectedStep;
        float expectedCents;
    };
    const Case cases[] = {
        { lowest, 36, TuningSystem::equalTemperament, Scale::major, -1, 49.9891f },
        { lowest, 36, TuningSystem::just, Scale::major, 0, -50.0109f },
        { lowest, 36, TuningSystem::equalTemperament, Scale::chromatic, -1, 49.9891f },
        { lowest, 36, TuningSystem::just, Scale::chromatic, 0, -50.0109f },
        { lowest, 78, TuningSystem::equalTemperament, Scale::major, -43, 49.9891f },
        { lowest, 78, TuningSystem::just, Scale::major, -43, 51.9441f },
        { lowest, 78, TuningSystem::equalTemperament, Scale::chromatic, -43, 49.9891f },
        { lowest, 78, TuningSystem::just, Scale::chromatic, -42, -40.2346f },
        { highest, 36, TuningSystem::equalTemperament, Scale::major, 48, 49.9961f },
        { highest, 36, TuningSystem::just, Scale::major, 48, 49.9961f },
        { highest, 36, TuningSystem::equalTemperament, Scale::chromatic, 48, 49.9961f },
        { highest, 36, TuningSystem::just, Scale::chromatic, 48, 49.9961f },
        { highest, 78, TuningSystem::equalTemperament, Scale::major, 7, -50.0039f },
        { highest, 78, TuningSystem::just, Scale::major, 7, -51.9589f },
        { highest, 78, TuningSystem::equalTemperament, Scale::chromatic, 6, 49.9961f },
        { highest, 78, TuningSystem::just, Scale::chromatic, 7, -51.9589f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hz) + " Hz over root " + std::to_string (c.root) + ", " +
                      tuningSystemNames[static_cast<size_t> (c.tuning)] + ", " +
                      scaleNames[static_cast<size_t> (c.scale)]);
        const auto note = nearestScaleStep (c.hz, c.root, c.tuning, c.scale);
        ASSERT_TRUE (note.has_value());
        EXPECT_EQ (note->semitonesAboveRoot, c.expectedStep);
        EXPECT_EQ (note->midiNote, c.root + c.expectedStep);
        EXPECT_NEAR (note->cents, c.expectedCents, 0.005f);
    }
}

// Notes 0 and 127 are MIDI notes; -1 and 128 are not, whichever search found the step. (Other
// scales search no further than 48 steps, so from F#5 they cannot reach note 127.)
TEST (NearestStep, MidiNotesZeroAnd127AreTheLastOnes)
{
    struct Case
    {
        int pitchOfNote; // the equal-tempered pitch of this MIDI note is looked up
        int root;
        std::optional<int> expectedNote;
    };
    const Case cases[] = {
        { 0, 36, 0 },
        { -1, 36, std::nullopt },
        { 127, 78, 127 },
        { 128, 78, std::nullopt },
    };
    for (const auto& path : everyPath)
    {
        for (const auto& c : cases)
        {
            if (path.scale != Scale::chromatic && c.pitchOfNote > 126)
                continue;
            SCOPED_TRACE (std::string (path.name) + ", the pitch of note " + std::to_string (c.pitchOfNote));
            const auto note = nearestScaleStep (rootFrequency (c.pitchOfNote), c.root, path.tuning, path.scale);
            ASSERT_EQ (note.has_value(), c.expectedNote.has_value());
            if (note.has_value())
            {
                EXPECT_EQ (note->midiNote, *c.expectedNote);
            }
        }
    }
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
