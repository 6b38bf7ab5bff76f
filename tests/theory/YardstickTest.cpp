/*
 * Checks that step frequencies and nearest-note readings follow the reference pitch and the
 * optional anchored tuning held in a Yardstick. A default Yardstick must change nothing, down to
 * the last bit, against the calls that take none. Other cases move the reference or anchor a
 * temperament on a pitch class or on the root, and compare the results with hand-worked cents.
 */
#include "theory/Yardstick.h"
#include "theory/NearestNote.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

using corvane::Yardstick;

TEST (Yardstick, AtConcertPitchEveryResultIsTheSameToTheBit)
{
    const Yardstick concert;
    for (int root = corvane::lowestRootNote; root <= corvane::highestRootNote; ++root)
        for (const auto tuning : corvane::allTuningSystems)
        {
            // Steps run four octaves either way from the root, so negative steps and octave
            // wrapping are compared too.
            for (int n = -48; n <= 48; ++n)
                ASSERT_EQ (
                    std::bit_cast<std::uint32_t> (corvane::yardstickStepFrequency (concert, tuning, root, n)),
                    std::bit_cast<std::uint32_t> (corvane::stepFrequency (tuning, corvane::rootFrequency (root), n)));

            for (const auto scale : corvane::allScales)
                for (float hz = 50.0f; hz < 1200.0f; hz *= 1.0137f)
                {
                    // Each tone is about 23.6 cents above the last (a factor of 1.0137), so the
                    // sweep lands both near the steps and between them, where the choice of the
                    // nearest note could flip.
                    const auto before = corvane::nearestScaleStep (hz, root, tuning, scale);
                    const auto after = corvane::nearestScaleStep (hz, root, tuning, scale, concert);
                    ASSERT_EQ (before.has_value(), after.has_value());
                    // The check above has shown that both are empty or neither is, so there is
                    // nothing more to compare for this tone.
                    if (! before)
                        continue;
                    ASSERT_EQ (before->midiNote, after->midiNote) << hz;
                    ASSERT_EQ (before->semitonesAboveRoot, after->semitonesAboveRoot);
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (before->cents),
                               std::bit_cast<std::uint32_t> (after->cents));
                }
        }
}

TEST (Yardstick, TheReferencePitchMovesEveryNote)
{
    struct Case
    {
        float a4Hz, toneHz;
        int note;
        double cents;
    };
    // The cents are 1200 * log2 (tone / note). A 442 Hz tone against A4 = 440 is 7.85 sharp; 415
    // Hz is 101.27 below A4, so it reads as note 68, 1.27 flat.
    const Case cases[] = {
        { 442.0f, 442.0f, 69, 0.0 }, { 440.0f, 442.0f, 69, 7.85 },   { 442.0f, 440.0f, 69, -7.85 },
        { 415.0f, 415.0f, 69, 0.0 }, { 440.0f, 415.0f, 68, -1.27 },  { 380.0f, 380.0f, 69, 0.0 },
        { 480.0f, 480.0f, 69, 0.0 }, { 442.0f, 262.8148f, 60, 0.0 }, // C4 from A4 = 442
    };
    for (const auto& c : cases)
    {
        const Yardstick yardstick { c.a4Hz, std::nullopt };
        // The chromatic scale makes each semitone a candidate, so the scale cannot pull the
        // reading to another note.
        const auto nearest = corvane::nearestScaleStep (c.toneHz, 60, corvane::TuningSystem::equalTemperament,
                                                        corvane::Scale::chromatic, yardstick);
        ASSERT_TRUE (nearest.has_value());
        EXPECT_EQ (nearest->midiNote, c.note) << c.a4Hz << " Hz reference, " << c.toneHz << " Hz tone";
        EXPECT_NEAR (nearest->cents, c.cents, 0.01) << c.a4Hz << " Hz reference, " << c.toneHz << " Hz tone";
    }
}

TEST (Yardstick, ATuningAnchoredOnAPitchClassPutsA4AtTheReferenceAndOnTheRootKeepsTheRoot)
{
    // Werckmeister III from C, as the tables give it: G 696.090, A 888.270, E 390.225 cents.
    const auto werckmeister = corvane::temperamentFromC (corvane::Temperament::werckmeisterIII);
    const Yardstick fromC { 440.0f, corvane::AnchoredTuning { werckmeister, 0 } };
    // This system is passed in throughout, but the yardstick's own tuning takes its place.
    const auto equal = corvane::TuningSystem::equalTemperament;

    // A piece in G uses the C-based temperament's G and A: A4 stays at 440 Hz.
    constexpr int g4 = 67;
    EXPECT_NEAR (corvane::yardstickStepFrequency (fromC, equal, g4, 2), 440.0, 1e-3) << "A4";
    // G lies 192.180 cents below A in this temperament, not 200, so G4 is about 393.77 Hz where
    // equal temperament gives 392.00.
    EXPECT_NEAR (corvane::yardstickStepFrequency (fromC, equal, g4, 0),
                 440.0 * std::exp2 ((696.090 - 888.270) / 1200.0), 1e-3)
        << "G4";
    EXPECT_NEAR (corvane::yardstickStepFrequency (fromC, equal, g4, -7), 440.0 * std::exp2 (-888.270 / 1200.0), 1e-3)
        << "C4, a major sixth below A4";

    // Anchored on the root, the root keeps its equal-tempered pitch and its tuning follows it.
    const Yardstick onRoot { 440.0f, corvane::AnchoredTuning { werckmeister, std::nullopt } };
    const auto g4Equal = corvane::equalTemperedFrequency (g4, 440.0f);
    EXPECT_FLOAT_EQ (corvane::yardstickStepFrequency (onRoot, equal, g4, 0), g4Equal);
    EXPECT_NEAR (corvane::yardstickStepFrequency (onRoot, equal, g4, 4), g4Equal * std::exp2 (390.225 / 1200.0), 1e-3);
    // Step 16 is an octave and four steps, so the expected factors 4.0 / 2.0 come to the octave's
    // 2.
    EXPECT_NEAR (corvane::yardstickStepFrequency (onRoot, equal, g4, 16),
                 4.0 * g4Equal * std::exp2 (390.225 / 1200.0) / 2.0, 1e-2)
        << "an octave up";

    // A tone at the temperament's E4 reads E4 in tune. Its fifth from A to E is pure, wider than
    // an equal one, so equal temperament from the same A hears that E 1.955 cents sharp.
    const auto e4 = 440.0f * std::exp2f ((390.225f - 888.270f) / 1200.0f);
    // The tone is 498.045 cents below A4, which is 330 Hz; the temperament places E4 exactly
    // there.
    const auto inTemperament = corvane::nearestScaleStep (e4, 60, equal, corvane::Scale::major, fromC);
    ASSERT_TRUE (inTemperament.has_value());
    EXPECT_EQ (inTemperament->midiNote, 64);
    EXPECT_NEAR (inTemperament->cents, 0.0, 0.01);
    EXPECT_NEAR (corvane::nearestScaleStep (e4, 60, equal, corvane::Scale::major)->cents, 1.955, 0.01);
}
