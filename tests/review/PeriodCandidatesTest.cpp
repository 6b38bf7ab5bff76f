#include "review/PeriodCandidates.h"

#include "analysis/HighestNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvane::review
{
namespace
{
    constexpr double rate = 48000.0;

    /** A tone of seven harmonics falling in strength, as a brass note's do. */
    void addTone (std::vector<float>& frame, double hz, double gain)
    {
        constexpr double harmonics[] = { 0.5, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1 };
        for (std::size_t i = 0; i < frame.size(); ++i)
            for (std::size_t h = 0; h < std::size (harmonics); ++h)
                frame[i] += static_cast<float> (gain * harmonics[h] *
                                                std::sin (2.0 * std::numbers::pi * static_cast<double> (h + 1) * hz *
                                                              static_cast<double> (i) / rate +
                                                          0.7 * static_cast<double> (h)));
    }

    double centsBetween (double hz, double reference)
    {
        return 1200.0 * std::log2 (hz / reference);
    }
} // namespace

// An A major chord in just intonation is periodic at A2, and an E5 over it is the chord's sixth
// harmonic: together they are likelier at a multiple of the E5's period than at the E5's own.
// What the frame holds beyond the chord heard before it is the E5 alone.
TEST (PeriodFinder, WhatANoteAddsOverTheChordBeforeItIsHeardAtItsOwnPeriod)
{
    const auto geometry = TrackGeometry::at (rate, defaultHighestNote);
    PeriodFinder finder (geometry);
    std::vector<float> chord (static_cast<std::size_t> (geometry.frameLength));
    for (const auto hz : { 220.0, 275.0, 330.0, 440.0 })
        addTone (chord, hz, 0.25);
    auto frame = chord;
    addTone (frame, 660.0, 0.6);

    const auto together = finder.find (frame.data(), geometry.frameLength);
    ASSERT_GT (together.count, 0);
    EXPECT_GT (std::fabs (centsBetween (together.candidates[0].frequencyHz, 660.0)), 600.0)
        << "the frame alone is likeliest at " << together.candidates[0].frequencyHz << " Hz";

    std::vector<double> heardBefore;
    finder.powerSpectrumOf (chord.data(), geometry.frameLength, heardBefore);
    const auto added = finder.findNewIn (frame.data(), geometry.frameLength, heardBefore);
    ASSERT_GT (added.count, 0);
    EXPECT_NEAR (centsBetween (added.candidates[0].frequencyHz, 660.0), 0.0, 5.0);
    EXPECT_GT (added.candidates[0].strength, 0.9f);
}

// A frame that holds nothing beyond what was heard before it has no period of its own, and a
// frame that holds less (the ring dying away) neither.
TEST (PeriodFinder, AFrameWithNothingNewHasNoPeriod)
{
    const auto geometry = TrackGeometry::at (rate, defaultHighestNote);
    PeriodFinder finder (geometry);
    std::vector<float> ringing (static_cast<std::size_t> (geometry.frameLength));
    addTone (ringing, 220.0, 0.5);
    std::vector<double> heardBefore;
    finder.powerSpectrumOf (ringing.data(), geometry.frameLength, heardBefore);

    EXPECT_EQ (finder.findNewIn (ringing.data(), geometry.frameLength, heardBefore).count, 0);
    auto fainter = ringing;
    for (auto& sample : fainter)
        sample *= 0.5f;
    EXPECT_EQ (finder.findNewIn (fainter.data(), geometry.frameLength, heardBefore).count, 0);
}
} // namespace corvane::review

namespace corvane::review
{
namespace
{
    PeriodCandidates candidatesOf (std::initializer_list<std::pair<float, float>> lagsAndStrengths)
    {
        PeriodCandidates found;
        for (const auto& [lag, strength] : lagsAndStrengths)
            found.candidates[static_cast<std::size_t> (found.count++)] = { static_cast<float> (rate / lag), lag,
                                                                           strength };
        return found;
    }

    const PeriodCandidate* withLag (const PeriodCandidates& found, float lag)
    {
        for (int i = 0; i < found.count; ++i)
            if (std::fabs (found.candidates[static_cast<std::size_t> (i)].lag - lag) < 0.01f)
                return &found.candidates[static_cast<std::size_t> (i)];
        return nullptr;
    }
} // namespace

// What the frame shows with the ringing sound taken out raises the periods the frame has and adds
// those it hid; where a ringing period was cancelled, its multiples are left as they were.
TEST (PeriodCandidates, WhatIsHeardAgainRaisesAndAddsPeriodsButTheRingingOnesMultiples)
{
    const auto frame = candidatesOf ({ { 300.0f, 0.95f }, { 200.0f, 0.6f } });
    const auto again = candidatesOf ({ { 100.0f, 0.97f }, { 201.0f, 0.9f }, { 300.0f, 0.99f } });

    auto afterCancelling = frame;
    strengthenWith (afterCancelling, again, 300.0); // 300 rang: it and its multiples stay
    ASSERT_NE (withLag (afterCancelling, 300.0f), nullptr);
    EXPECT_FLOAT_EQ (withLag (afterCancelling, 300.0f)->strength, 0.95f);
    ASSERT_NE (withLag (afterCancelling, 200.0f), nullptr);
    EXPECT_FLOAT_EQ (withLag (afterCancelling, 200.0f)->strength, 0.9f);
    ASSERT_NE (withLag (afterCancelling, 100.0f), nullptr) << "a period the ring hid is added";
    EXPECT_EQ (afterCancelling.count, 3);
    EXPECT_FLOAT_EQ (afterCancelling.candidates[0].lag, 100.0f) << "the likeliest first";

    auto withNothingLeft = frame;
    strengthenWith (withNothingLeft, again, 0.0);
    EXPECT_FLOAT_EQ (withLag (withNothingLeft, 300.0f)->strength, 0.99f);
    EXPECT_EQ (withNothingLeft.count, 3);
}

TEST (PeriodCandidates, PeriodsAreRelatedWithinASemitoneOfAWholeMultiple)
{
    struct Case
    {
        double lag, otherLag;
        bool related, sameNote;
    };
    const Case cases[] = {
        { 100.0, 100.0, true, true },   { 100.0, 105.0, true, true },   { 100.0, 106.5, false, false },
        { 300.0, 100.0, true, false },  { 100.0, 317.0, true, false },  { 100.0, 319.0, false, false },
        { 100.0, 150.0, false, false }, { 100.0, 250.0, false, false }, { 100.0, 0.0, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (periodsRelated (c.lag, c.otherLag), c.related) << c.lag << " and " << c.otherLag;
        EXPECT_EQ (periodsRelated (c.otherLag, c.lag), c.related) << c.otherLag << " and " << c.lag;
        EXPECT_EQ (sameNote (c.lag, c.otherLag), c.sameNote) << c.lag << " and " << c.otherLag;
        EXPECT_EQ (sameNote (c.otherLag, c.lag), c.sameNote) << c.otherLag << " and " << c.lag;
    }
}
} // namespace corvane::review
