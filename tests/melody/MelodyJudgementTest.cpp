// A take judged against a written melody: melodies generated here, "sung" as the review would
// report their notes, with detunings, timing, a late entry, a changed tempo, left-out, wrong
// and added notes all planted, so that every verdict is known.
#include "melody/MelodyCsv.h"
#include "melody/MelodyTone.h"
#include "melody/MelodyVerdicts.h"
#include "melody/WrittenMelody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using namespace corvane;
using namespace corvane::melody;

namespace
{
review::AnalysisSettings settingsAtA4 (float a4Hz = 440.0f)
{
    review::AnalysisSettings settings;
    settings.rootNote = 60;
    settings.yardstick.a4Hz = a4Hz;
    return judgingSettings (settings);
}

/** A singable line: steps and small leaps within an octave and a half, notes of one to four
    eighths at 100 beats a minute, an eighth's rest now and then. */
WrittenMelody generatedMelody (unsigned seed, int count)
{
    std::mt19937 random (seed);
    std::vector<WrittenNote> notes;
    auto pitch = 62;
    auto t = 0.0;
    constexpr double eighth = 0.3;
    for (int i = 0; i < count; ++i)
    {
        const auto length = eighth * static_cast<double> (1 + random() % 4);
        notes.push_back ({ pitch, t, length });
        t += length + (random() % 5 == 0 ? eighth : 0.0);
        const int moves[] = { -4, -3, -2, -1, 1, 2, 3, 5 };
        auto next = pitch + moves[random() % 8];
        if (next < 57 || next > 76 || next == pitch)
            next = pitch + (pitch < 66 ? 2 : -2);
        pitch = next;
    }
    return topLineOf (notes);
}

/** What was planted for one written note. */
struct Planted
{
    double cents = 0.0;   // from the written pitch
    double lateMs = 0.0;  // onset after where the shift and tempo put it
    int semitonesOff = 0; // a wrong note: sung this far from the written one
    bool leftOut = false; // not sung at all
};

/** The notes sung for a melody: written time t sung at shift + tempo * t, each as planted,
    named as the review names a note: its nearest note and its cents from that note. */
std::vector<SungNote> sing (const WrittenMelody& melody, const std::vector<Planted>& planted, double shift,
                            double tempo)
{
    std::vector<SungNote> sung;
    for (std::size_t i = 0; i < melody.notes.size(); ++i)
    {
        const auto& w = melody.notes[i];
        const auto& p = planted[i];
        if (p.leftOut)
            continue;
        const auto total = (w.midiNote + p.semitonesOff) * 100.0 + p.cents;
        const auto nearest = static_cast<int> (std::lround (total / 100.0));
        sung.push_back ({ shift + tempo * w.startSeconds + p.lateMs / 1000.0, 0.9 * tempo * w.lengthSeconds, nearest,
                          total - nearest * 100.0, std::fabs (total - nearest * 100.0) < 15.0 ? 90.0 : 0.0 });
    }
    return sung;
}

/** A detuning of up to 40 cents either way, none within 2 cents of the in-tune border. */
double plantedCents (std::mt19937& random)
{
    std::uniform_real_distribution<double> cents (-40.0, 40.0);
    for (;;)
        if (const auto c = cents (random); std::fabs (std::fabs (c) - inTuneCents) > 2.0)
            return c;
}

Verdict expectedVerdict (const Planted& p)
{
    if (p.leftOut)
        return Verdict::missed;
    if (p.semitonesOff != 0)
        return Verdict::wrongNote;
    if (std::fabs (p.cents) < inTuneCents)
        return Verdict::inTune;
    return p.cents > 0 ? Verdict::sharp : Verdict::flat;
}
} // namespace

// Melodies of 8 to 40 notes, entered late or early by up to a second, up to 15 % slower or
// faster, each note detuned and timed its own way: every written note is matched to the note
// sung for it and judged as planted.
TEST (MelodyJudgement, EachWrittenNoteIsJudgedAsItWasSung)
{
    struct Case
    {
        unsigned seed;
        int notes;
        double shift;
        double tempo;
    };
    const Case cases[] = {
        { 1, 8, 0.0, 1.0 },   { 2, 12, 1.0, 1.0 },   { 3, 20, 0.35, 1.15 }, { 4, 40, -0.6, 0.85 },
        { 5, 24, 0.8, 1.1 },  { 6, 32, 0.05, 0.9 },  { 7, 40, 0.95, 1.13 }, { 8, 16, -0.25, 0.87 },
        { 9, 30, 0.5, 1.05 }, { 10, 36, 0.2, 0.95 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("seed " + std::to_string (c.seed));
        const auto melody = generatedMelody (c.seed, c.notes);
        std::mt19937 random (100 + c.seed);
        std::uniform_real_distribution<double> lateness (-25.0, 25.0);
        std::vector<Planted> planted;
        for (std::size_t i = 0; i < melody.notes.size(); ++i)
            planted.push_back ({ plantedCents (random), lateness (random) });
        const auto judgement = judgeTake (melody, sing (melody, planted, c.shift, c.tempo), settingsAtA4());

        EXPECT_NEAR (judgement.map.shiftSeconds, c.shift, 0.03);
        EXPECT_NEAR (judgement.map.tempo, c.tempo, 0.005);
        ASSERT_EQ (judgement.notes.size(), melody.notes.size()) << "no note left out or added";
        for (std::size_t i = 0; i < melody.notes.size(); ++i)
        {
            const auto& row = judgement.notes[i];
            ASSERT_EQ (row.writtenIndex, i);
            EXPECT_EQ (row.verdict, expectedVerdict (planted[i])) << "note " << i;
            EXPECT_NEAR (row.cents, planted[i].cents, 2.0) << "note " << i;
            EXPECT_NEAR (row.timingMs, planted[i].lateMs, 30.0) << "note " << i;
        }
        EXPECT_EQ (judgement.missedCount, 0);
    }
}

// What a singer gets wrong besides the tuning: a note left out, a note a semitone low, a note
// added between two written ones.
TEST (MelodyJudgement, MissedWrongAndAddedNotesAreToldApart)
{
    const auto melody = generatedMelody (21, 24);
    std::vector<Planted> planted (melody.notes.size());
    planted[5].leftOut = true;
    planted[11].semitonesOff = -1;
    planted[11].cents = 8.0;
    planted[17].cents = 30.0;
    planted[18].cents = -22.0;
    auto sung = sing (melody, planted, 0.7, 1.1);
    // A note added between two written ones, far from the pitch of both.
    const auto& before = melody.notes[14];
    sung.push_back (
        { 0.7 + 1.1 * (before.startSeconds + 0.5 * before.lengthSeconds), 0.1, before.midiNote + 7, 3.0, 80.0 });
    std::sort (sung.begin(), sung.end(), [] (const auto& a, const auto& b) { return a.startSeconds < b.startSeconds; });

    {
        const auto judgement = judgeTake (melody, sung, settingsAtA4());
        ASSERT_EQ (judgement.notes.size(), melody.notes.size() + 1);
        EXPECT_EQ (judgement.missedCount, 1);
        EXPECT_EQ (judgement.wrongCount, 1);
        EXPECT_EQ (judgement.extraCount, 1);

        const auto rowOf = [&] (std::size_t written) -> const JudgedNote&
        {
            for (const auto& row : judgement.notes)
                if (row.writtenIndex == written)
                    return row;
            throw std::logic_error ("no row");
        };
        EXPECT_EQ (rowOf (5).verdict, Verdict::missed);
        EXPECT_FALSE (rowOf (5).sung.has_value());
        EXPECT_EQ (rowOf (11).verdict, Verdict::wrongNote);
        EXPECT_EQ (rowOf (11).sung->midiNote, melody.notes[11].midiNote - 1) << "the note sung is named";
        EXPECT_NEAR (rowOf (11).cents, 8.0, 0.01) << "its cents are from the note sung";
        EXPECT_EQ (rowOf (17).verdict, Verdict::sharp);
        EXPECT_EQ (rowOf (18).verdict, Verdict::flat);
        EXPECT_EQ (rowOf (4).verdict, Verdict::inTune);

        // The added note comes right after the written note it was sung within.
        const auto extra = std::find_if (judgement.notes.begin(), judgement.notes.end(),
                                         [] (const auto& row) { return row.verdict == Verdict::extra; });
        ASSERT_NE (extra, judgement.notes.end());
        ASSERT_NE (extra, judgement.notes.begin());
        EXPECT_EQ (std::prev (extra)->writtenIndex, 14u);
        EXPECT_FALSE (extra->writtenIndex.has_value());
        EXPECT_NEAR (judgement.inTunePercent(), 100.0 * 20.0 / 24.0, 1e-9);
    }
}

// The in-tune window is strict at 15 cents; 50 cents away is still the note sung sharp or
// flat, beyond it another note was sung.
TEST (MelodyJudgement, VerdictsChangeAtTheirBorders)
{
    const WrittenMelody melody = topLineOf ({ { 69, 0.0, 0.5 } });
    struct Case
    {
        double cents;
        Verdict verdict;
    };
    const Case cases[] = {
        { 0.0, Verdict::inTune },     { 14.99, Verdict::inTune },    { 15.0, Verdict::sharp },
        { -15.0, Verdict::flat },     { 49.9, Verdict::sharp },      { -49.9, Verdict::flat },
        { 50.1, Verdict::wrongNote }, { -50.1, Verdict::wrongNote },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cents);
        const auto nearest = 69 + static_cast<int> (std::lround (c.cents / 100.0));
        const std::vector<SungNote> sung { { 0.0, 0.5, nearest, c.cents - (nearest - 69) * 100.0, 0.0 } };
        const auto judgement = judgeTake (melody, sung, settingsAtA4());
        ASSERT_EQ (judgement.notes.size(), 1u);
        EXPECT_EQ (judgement.notes[0].verdict, c.verdict);
    }
}

TEST (MelodyJudgement, AShiftGivenIsKeptAndATakeOfNothingMatchesNothing)
{
    const auto melody = generatedMelody (31, 12);
    const std::vector<Planted> planted (melody.notes.size());
    const auto sung = sing (melody, planted, 2.0, 1.0);

    const auto given = judgeTake (melody, sung, settingsAtA4(), 2.0);
    EXPECT_DOUBLE_EQ (given.map.shiftSeconds, 2.0);
    EXPECT_EQ (given.inTuneCount, 12);

    // Told the take starts at 0 when it starts 2 s later, the notes still match, each late.
    const auto wrongShift = judgeTake (melody, sung, settingsAtA4(), 0.0);
    EXPECT_DOUBLE_EQ (wrongShift.map.shiftSeconds, 0.0);

    const auto nothing = judgeTake (melody, {}, settingsAtA4());
    EXPECT_TRUE (nothing.matchedNothing());
    EXPECT_EQ (nothing.missedCount, 12);
    EXPECT_EQ (nothing.notes.size(), 12u);
}

// A chord keeps its top note, and a note held into the next is cut where the next begins.
TEST (WrittenMelody, TheTopLineOfChordsAndOverlaps)
{
    const auto melody =
        topLineOf ({ { 60, 0.0, 1.0 }, { 64, 0.01, 1.0 }, { 67, 0.02, 0.5 }, { 65, 1.0, 0.8 }, { 62, 1.6, 0.5 } });
    EXPECT_TRUE (melody.chordsReducedToTopLine);
    const std::vector<WrittenNote> expected { { 67, 0.02, 0.5 }, { 65, 1.0, 0.6 }, { 62, 1.6, 0.5 } };
    ASSERT_EQ (melody.notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (melody.notes[i].midiNote, expected[i].midiNote);
        EXPECT_NEAR (melody.notes[i].startSeconds, expected[i].startSeconds, 1e-9);
        EXPECT_NEAR (melody.notes[i].lengthSeconds, expected[i].lengthSeconds, 1e-9);
    }
    EXPECT_FALSE (topLineOf ({ { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 } }).chordsReducedToTopLine);
}

TEST (MelodyCsv, RowsNameTheWrittenAndSungNotesAndTheWholeTake)
{
    const auto melody = topLineOf ({ { 69, 0.0, 0.5 }, { 71, 0.5, 0.5 }, { 72, 1.0, 0.5 } });
    const std::vector<SungNote> sung { { 0.25, 0.45, 69, 20.0, 10.0 }, { 1.24996, 0.4, 71, -5.0, 95.0 } };
    const auto judgement = judgeTake (melody, sung, settingsAtA4());
    std::ostringstream out;
    writeMelodyRows (out, "take.wav", judgement, settingsAtA4());
    EXPECT_EQ (out.str(), "take.wav,0,A4,69,A4,0.250,0.250,0.0,0.500,0.450,20.00,10.0,sharp\n"
                          "take.wav,1,B4,71,,0.750,,,0.500,,,,missed\n"
                          "take.wav,2,C5,72,B4,1.250,1.250,0.0,0.500,0.400,-5.00,95.0,wrong_note\n"
                          "take.wav,all,1 missed,,1 wrong,,0.250,0.0,,,20.00,0.0,\n");
}

// The tone a singer hears the melody in sounds each note at its pitch in the yardstick the
// take is judged in, and nothing between the notes.
TEST (MelodyTone, SoundsEachWrittenNoteAtItsPitchInTheYardstick)
{
    constexpr double rate = 48000.0;
    const auto melody = topLineOf ({ { 69, 0.0, 0.5 }, { 64, 1.0, 0.5 } });
    auto settings = settingsAtA4 (442.0f);
    settings.rootNote = 69;
    settings.tuningSystem = TuningSystem::just;
    const auto tone = melodyTone (melody, settings, rate);
    ASSERT_EQ (tone.size(), static_cast<std::size_t> (1.5 * rate));

    // Zero crossings upward over the middle of each note give its frequency.
    const auto frequencyOver = [&] (double from, double to)
    {
        std::vector<double> crossings;
        for (auto i = static_cast<std::size_t> (from * rate); i < static_cast<std::size_t> (to * rate); ++i)
            if (tone[i - 1] < 0.0f && tone[i] >= 0.0f)
                crossings.push_back (static_cast<double> (i - 1) + tone[i - 1] / (tone[i - 1] - tone[i]));
        return (crossings.size() - 1) / ((crossings.back() - crossings.front()) / rate);
    };
    EXPECT_NEAR (frequencyOver (0.1, 0.4), 442.0, 0.05);
    EXPECT_NEAR (frequencyOver (1.1, 1.4), 442.0 * 3.0 / 4.0, 0.05) << "a just fourth below the root";
    const auto peak = [&] (double from, double to)
    {
        float loudest = 0.0f;
        for (auto i = static_cast<std::size_t> (from * rate); i < static_cast<std::size_t> (to * rate); ++i)
            loudest = std::max (loudest, std::fabs (tone[i]));
        return loudest;
    };
    EXPECT_EQ (peak (0.5, 1.0), 0.0f) << "silence between the notes";
    EXPECT_LE (peak (0.0, 1.5), melodyToneLevel);
    EXPECT_LT (std::fabs (tone.front()), 0.01f) << "each note fades in";
}
