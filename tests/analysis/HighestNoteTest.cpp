#include "analysis/HighestNote.h"
#include "analysis/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace corvane;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST (HighestNote, ChoicesRunFromC6ToC8AndStartAtC6)
{
    EXPECT_EQ (highestNoteChoices.first, 84);
    EXPECT_EQ (highestNoteChoices.last, 108);
    EXPECT_EQ (defaultHighestNote, 84);

    struct Case
    {
        long long note;
        bool contained;
    };
    const Case cases[] = { { 83, false }, { 84, true }, { 96, true }, { 108, true }, { 109, false }, { -84, false } };
    for (const auto& c : cases)
        EXPECT_EQ (highestNoteChoices.contains (c.note), c.contained) << c.note;
}

TEST (HighestNote, LimitsRiseByTheNotesDistanceFromC6)
{
    // C6's factor is exactly 1, so its limits are the detector's constants to the bit; each
    // octave doubles them exactly. Notes outside the choices count as the nearest end.
    struct Case
    {
        int note;
        double factor;
    };
    const Case cases[] = {
        { 84, 1.0 }, { 96, 2.0 }, { 108, 4.0 }, { 83, 1.0 }, { 0, 1.0 }, { 109, 4.0 }, { 127, 4.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (highestNoteFactor (c.note), c.factor) << c.note;
    EXPECT_NEAR (highestNoteFactor (90), std::sqrt (2.0), 1.0e-15) << "a tritone is half an octave";
    EXPECT_NEAR (highestNoteFactor (85), std::exp2 (1.0 / 12.0), 1.0e-15);

    EXPECT_EQ (PitchDetector::highestAcceptedHzFor (84), 1077.1647);
    EXPECT_EQ (PitchDetector::highestAcceptedHzFor (96), 2154.3294);
    EXPECT_EQ (PitchDetector::highestAcceptedHzFor (108), 4308.6588);

    // Each accepted limit lies half a semitone above its note, as C6's does: C6's constant is
    // 0.0024 Hz (0.004 cents) under it, and each note's limit as far under in cents; a note or a
    // quarter tone off would be tens of cents away.
    for (int note = 84; note <= 108; ++note)
    {
        const auto widened = 440.0 * std::exp2 ((note - 69) / 12.0 + 1.0 / 24.0);
        EXPECT_NEAR (1200.0 * std::log2 (PitchDetector::highestAcceptedHzFor (note) / widened), 0.0, 0.005) << note;
    }
}

TEST (HighestNote, TheSampleRateCapsItSoTheSearchStaysWithinHalfTheRate)
{
    // C8's search reaches 5200 Hz, which needs a rate of 10400 Hz; G7's 3895.6 Hz fits under
    // 8 kHz's 4000 and G#7's 4127.3 does not. C6 is never lowered, whatever the rate.
    struct Case
    {
        int asked;
        double sampleRate;
        int carried;
    };
    const Case cases[] = {
        { 108, 44100.0, 108 },
        { 108, 192000.0, 108 },
        { 108, 10400.0, 108 },
        { 108, std::nextafter (10400.0, 0.0), 107 },
        { 108, 11025.0, 108 },
        { 108, 8000.0, 103 },
        { 103, 8000.0, 103 },
        { 104, 8000.0, 103 },
        { 96, 8000.0, 96 },
        { 96, 5200.0, 96 },
        { 96, std::nextafter (5200.0, 0.0), 95 },
        { 108, 2600.0, 84 },
        { 108, 1000.0, 84 },
        { 84, 1000.0, 84 },
        { 120, 48000.0, 108 },
        { 50, 48000.0, 84 },
        { 108, 0.0, 84 },
        { 108, -48000.0, 84 },
        { 108, notANumber, 84 },
        { 108, infinity, 84 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (highestNoteCarried (c.asked, c.sampleRate), c.carried) << c.asked << " at " << c.sampleRate;
}

TEST (HighestNote, ReadFromANoteNameOrAFrequency)
{
    struct Case
    {
        const char* text;
        std::optional<long long> note;
    };
    const Case cases[] = {
        // Names, as parseMidiNote reads them.
        { "C6", 84 },
        { "C7", 96 },
        { "c8", 108 },
        { "C#6", 85 },
        { "Bb7", 106 },
        { " F6 ", 89 },
        { "C5", 72 },
        // Frequencies stand for their nearest note, with or without a unit.
        { "2093", 96 },
        { "2093.0", 96 },
        { "2093 Hz", 96 },
        { "2093hz", 96 },
        { "2093HZ", 96 },
        { "1046.5", 84 },
        { "4186.01", 108 },
        { "2033", 95 }, // B6 + 49 cents
        { "2034", 96 }, // C7 - 50 cents, nearer C7
        { "440", 69 },
        { ".5", -48 },
        { "96", 43 }, // a number is a frequency, never a MIDI number
        // Neither.
        { "", std::nullopt },
        { "  ", std::nullopt },
        { "C", std::nullopt },
        { "H7", std::nullopt },
        { "C7x", std::nullopt },
        { "-2093", std::nullopt },
        { "+2093", std::nullopt },
        { "0", std::nullopt },
        { "0.0 Hz", std::nullopt },
        { "2093 kHz", std::nullopt },
        { "2093 Hzz", std::nullopt },
        { "1e3", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "Hz", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseHighestNote (c.text), c.note) << '"' << c.text << '"';
}

TEST (HighestNote, NearestMidiNoteOfAFrequency)
{
    struct Case
    {
        double hz;
        std::optional<long long> note;
    };
    const Case cases[] = {
        { 440.0, 69 },
        { 4186.009, 108 },
        { 440.0 * std::exp2 (0.49 / 12.0), 69 },
        { 440.0 * std::exp2 (0.51 / 12.0), 70 },
        { 440.0 * std::exp2 (-0.49 / 12.0), 69 },
        { 440.0 * std::exp2 (-0.51 / 12.0), 68 },
        { 0.0, std::nullopt },
        { -440.0, std::nullopt },
        { notANumber, std::nullopt },
        { infinity, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nearestMidiNote (c.hz), c.note) << c.hz;
}
