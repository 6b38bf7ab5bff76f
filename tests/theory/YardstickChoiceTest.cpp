/*
 * Checks how a reference pitch and a tuning are read from text, written back, resolved and summed
 * up in one line. A tuning starts as a named temperament or as the text of a Scala file, and
 * yardstick() joins it with the reference pitch for the pitch calculations. The parsers answer bad
 * text with an empty optional, the Scala reader with a message in place of the choice.
 */
#include "theory/YardstickChoice.h"

#include "theory/ScalaFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <variant>

using corvane::Temperament;
using corvane::TuningChoice;
using corvane::YardstickChoice;

TEST (YardstickChoice, ReferencePitchesAreReadToTheTenthWithinTheRange)
{
    struct Case
    {
        const char* text;
        std::optional<float> expected;
    };
    // The value is rounded to the nearest tenth, so 442.04 gives 442.0 and 442.06 gives 442.1.
    // Both ends of 380 to 480 belong to the range. Spaces may surround the number but not split
    // it.
    const Case cases[] = {
        { "440", 440.0f },   { "440.0", 440.0f }, { " 442.0 ", 442.0f }, { "415.3", 415.3f },  { "380", 380.0f },
        { "480.0", 480.0f }, { "379.9", {} },     { "480.1", {} },       { "442.04", 442.0f }, { "442.06", 442.1f },
        { "", {} },          { "abc", {} },       { "442Hz", {} },       { "nan", {} },        { "inf", {} },
        { "1e400", {} },     { "-440", {} },      { "4 40", {} },
    };
    for (const auto& c : cases)
    {
        const auto read = corvane::parseReferencePitch (c.text);
        ASSERT_EQ (read.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (read)
        {
            // Comparing bits demands exactly the float that the literal gives; a neighbouring
            // float, too close to show when printed, would fail.
            EXPECT_EQ (std::bit_cast<std::uint32_t> (*read), std::bit_cast<std::uint32_t> (*c.expected)) << c.text;
        }
    }

    // What is written reads back to the same value, every tenth of the range.
    for (int tenths = 3800; tenths <= 4800; ++tenths)
    {
        const auto hz =
            *corvane::parseReferencePitch (std::to_string (tenths / 10) + "." + std::to_string (tenths % 10));
        ASSERT_EQ (corvane::parseReferencePitch (corvane::formatReferencePitch (hz)), hz);
    }
    EXPECT_EQ (corvane::spokenReferencePitch (442.0f), "442");
    EXPECT_EQ (corvane::spokenReferencePitch (415.3f), "415.3");
}

TEST (YardstickChoice, AnchorsAreTheRootOrAPitchClass)
{
    struct Case
    {
        const char* text;
        // The outer optional is empty when the text is no anchor. The inner one is empty for the
        // root and otherwise holds 0 (C) to 11 (B).
        std::optional<std::optional<int>> expected;
    };
    // std::in_place fills the outer optional and leaves the inner one empty. A bare std::nullopt
    // would empty the outer one, which means refused.
    const std::optional<std::optional<int>> onRoot { std::in_place, std::nullopt };
    const Case cases[] = {
        { "root", onRoot }, { "C", 0 },  { "c", 0 }, { "F#", 6 },  { "Gb", 6 },  { "B", 11 },  { "Cb", 11 },
        { "B#", 0 },        { "H", {} }, { "", {} }, { "C4", {} }, { "C-", {} }, { "60", {} }, { "Root", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::parseAnchor (c.text), c.expected) << c.text;

    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (corvane::parseAnchor (corvane::formatAnchor (pc)), std::optional<int> { pc });
    EXPECT_EQ (corvane::parseAnchor (corvane::formatAnchor (std::nullopt)), onRoot);
}

TEST (YardstickChoice, TuningsAreDescribedAndResolvedAsChosen)
{
    const auto werckmeister = TuningChoice::builtIn (Temperament::werckmeisterIII);
    EXPECT_EQ (werckmeister.describe(), "Werckmeister III from C");
    EXPECT_EQ (werckmeister.anchored(),
               (corvane::AnchoredTuning { corvane::temperamentFromC (Temperament::werckmeisterIII), 0 }));

    const auto scala = corvane::writeScalaFile (corvane::temperamentFromC (Temperament::vallotti), "Vallotti");
    const auto fromFile = TuningChoice::fromScalaFile (scala, "vallotti.scl");
    ASSERT_TRUE (std::holds_alternative<TuningChoice> (fromFile));
    const auto& chosen = std::get<TuningChoice> (fromFile);
    EXPECT_EQ (chosen.describe(), "vallotti.scl from the root");
    // A tuning from a file starts on the root, so its anchor is empty, while the built-in one
    // above starts on C, pitch class 0.
    EXPECT_EQ (chosen.anchored(), (corvane::AnchoredTuning { corvane::temperamentFromC (Temperament::vallotti), {} }));

    // A refused file gives the reader's message and no choice.
    const auto refused = TuningChoice::fromScalaFile ("bad\n12\n", "bad.scl");
    ASSERT_TRUE (std::holds_alternative<std::string> (refused));
    EXPECT_FALSE (std::get<std::string> (refused).empty());

    // A kept text that no longer reads (a damaged state) resolves to no tuning, not a wrong one.
    TuningChoice damaged = chosen;
    // anchored() reads the kept text again when called, so a change made after the choice was
    // built still shows.
    damaged.scalaText = "damaged";
    EXPECT_FALSE (damaged.anchored().has_value());
    EXPECT_EQ ((YardstickChoice { 442.0f, damaged }.yardstick()), (corvane::Yardstick { 442.0f, std::nullopt }));
}

TEST (YardstickChoice, TheSummaryLineNamesReferenceTuningAndInstrument)
{
    struct Case
    {
        YardstickChoice choice;
        corvane::TuningSystem system;
        int transposition;
        const char* expected;
    };
    // A chosen tuning is named instead of the tuning system, as the second row shows with just
    // intonation passed in. The instrument's key lies the transposition below C, modulo 12: +2
    // gives 10, Bb, and both -3 and +21 give 3, Eb, so the signed number is printed to tell them
    // apart.
    const Case cases[] = {
        { {}, corvane::TuningSystem::equalTemperament, 0, "A4 440 \xc2\xb7 Equal Temperament \xc2\xb7 concert pitch" },
        { { 442.0f, TuningChoice::builtIn (Temperament::werckmeisterIII) },
          corvane::TuningSystem::just,
          2,
          "A4 442 \xc2\xb7 Werckmeister III from C \xc2\xb7 in Bb (+2)" },
        { { 415.3f, {} }, corvane::TuningSystem::just, -3, "A4 415.3 \xc2\xb7 Just Intonation \xc2\xb7 in Eb (-3)" },
        { {}, corvane::TuningSystem::equalTemperament, 7, "A4 440 \xc2\xb7 Equal Temperament \xc2\xb7 in F (+7)" },
        { {}, corvane::TuningSystem::equalTemperament, 21, "A4 440 \xc2\xb7 Equal Temperament \xc2\xb7 in Eb (+21)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::summariseYardstick (c.choice, c.system, c.transposition), c.expected);
}
