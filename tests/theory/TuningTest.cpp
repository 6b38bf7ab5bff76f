/*
 * Checks the step from notes to frequencies and, separately, the span of the display.
 * rootFrequency turns a MIDI note into hertz, and stepFrequency places a step relative to that
 * root in either tuning system. Many comparisons are exact on purpose: octaves are powers of two,
 * which floats scale without error, so an inequality points to a changed formula and not to
 * rounding noise.
 */
#include "theory/Tuning.h"
#include "theory/DisplayRange.h"

#include <gtest/gtest.h>

#include <cmath>

using corvane::TuningSystem;

TEST (Tuning, RootFrequencyIsEqualTemperedFromA440)
{
    EXPECT_EQ (corvane::rootFrequency (69), 440.0f);
    EXPECT_EQ (corvane::rootFrequency (81), 880.0f);
    EXPECT_EQ (corvane::rootFrequency (57), 220.0f);
    EXPECT_NEAR (corvane::rootFrequency (60), 261.6256f, 1.0e-3f);
    // Pins the float arithmetic itself: note 60 is 9 semitones below 69, and the result must match
    // to the last bit.
    EXPECT_EQ (corvane::rootFrequency (60), std::exp2 (-9.0f / 12.0f) * 440.0f);
}

TEST (Tuning, JustStepsAreExactRatiosOfTheRoot)
{
    struct Case
    {
        int n;
        float ratioOfRoot;
    };
    // A step splits into an octave, rounded down, and a ratio within it. Step -5 is therefore the
    // fifth of the octave below, 1.5 * 0.5 = 0.75, and step -1 is 1.875 * 0.5 = 0.9375.
    const Case cases[] = {
        { 0, 1.0f },
        { 4, 1.25f },
        { 7, 1.5f },
        { 12, 2.0f },
        { 13, 16.0f / 15.0f * 2.0f },
        { -12, 0.5f },
        { -5, 1.5f * 0.5f },
        { -7, 4.0f / 3.0f * 0.5f },
        { -1, 0.9375f },
        { -24, 0.25f },
        { 24, 4.0f },
        { 11, 1.875f },
    };
    for (const float root : { 261.62558f, 440.0f, 65.406395f })
        for (const auto& c : cases)
            EXPECT_EQ (corvane::stepFrequency (TuningSystem::just, root, c.n), c.ratioOfRoot * root)
                << "root " << root << " step " << c.n;
}

TEST (Tuning, JustRatiosAreTheNearestFloats)
{
    EXPECT_EQ (corvane::justIntonationRatios[1], 1.0666667f);
    EXPECT_EQ (corvane::justIntonationRatios[5], 1.3333334f);
    EXPECT_EQ (corvane::justIntonationRatios[9], 1.6666666f);
    // 45/32 is exactly representable, unlike the thirds and fifteenths above.
    EXPECT_EQ (corvane::justIntonationRatios[6], 1.40625f);
}

TEST (Tuning, OctavesOfTheRootAreExactInBothSystems)
{
    const float root = corvane::rootFrequency (60);
    for (const auto tuning : corvane::allTuningSystems)
    {
        EXPECT_EQ (corvane::stepFrequency (tuning, root, 0), root);
        for (int octave = -4; octave <= 4; ++octave)
            EXPECT_EQ (corvane::stepFrequency (tuning, root, 12 * octave), std::ldexp (root, octave))
                << static_cast<int> (tuning) << " octave " << octave;
    }
}

TEST (Tuning, JustStepsRepeatExactlyEveryOctave)
{
    const float root = corvane::rootFrequency (57);
    // The range crosses zero, where a wrong split into octave and ratio would show: step 11 at
    // 1.875 must be exactly twice step -1 at 0.9375.
    for (int n = -48; n < 48; ++n)
        EXPECT_EQ (corvane::stepFrequency (TuningSystem::just, root, n + 12),
                   2.0f * corvane::stepFrequency (TuningSystem::just, root, n))
            << "step " << n;
}

TEST (Tuning, EqualStepsFollowTheTwelfthRootOfTwo)
{
    const float root = 440.0f;
    EXPECT_NEAR (corvane::stepFrequency (TuningSystem::equalTemperament, root, 4) / root, 1.2599211f, 1.0e-6f);
    EXPECT_EQ (corvane::stepFrequency (TuningSystem::equalTemperament, root, 0), root);
    for (int n = -60; n <= 60; ++n)
    {
        // The reference is computed in double, and dividing by 12.0 avoids integer division, which
        // would flatten the steps within an octave.
        const auto expected = 440.0 * std::pow (2.0, n / 12.0);
        const auto actual = static_cast<double> (corvane::stepFrequency (TuningSystem::equalTemperament, root, n));
        // The error is taken as a ratio because the frequencies run from 13.75 to 14080 Hz, too
        // wide for one tolerance in hertz.
        EXPECT_NEAR (actual / expected, 1.0, 1.0e-6) << "step " << n;
    }
}

TEST (DisplayRanges, SpansInOctavesAroundTheRoot)
{
    struct Case
    {
        corvane::DisplayRange range;
        float top;
        float bottom;
    };
    // Spans are in octaves, so 0.58333331 is 7/12, seven semitones to either side of the root. A
    // value that names no range gets the two-octave span.
    const Case cases[] = {
        { corvane::DisplayRange::twoOctaves, 1.0f, -1.0f },
        { corvane::DisplayRange::oneFullOctave, 1.0f, 0.0f },
        { corvane::DisplayRange::twoHalfOctaves, 0.58333331f, -0.58333331f },
        { static_cast<corvane::DisplayRange> (7), 1.0f, -1.0f },
    };
    for (const auto& c : cases)
    {
        const auto span = corvane::displaySpan (c.range);
        EXPECT_EQ (span.top, c.top);
        EXPECT_EQ (span.bottom, c.bottom);
    }
}
