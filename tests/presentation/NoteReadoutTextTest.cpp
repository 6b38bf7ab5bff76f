/*
 * Pins the exact bytes and limits of the pitch readout: signed cent texts, the rounding from
 * measured to shown cents, and the text for no pitch.
 */
#include "presentation/NoteReadoutText.h"

#include <gtest/gtest.h>

#include <string>

TEST (NoteReadoutText, DeviationsInWholeCentsWithTheMinusSign)
{
    // Both are UTF-8 bytes: a space with U+00A2, and the minus U+2212, which an ASCII hyphen would
    // not match. Zero takes no sign.
    const std::string cent = " \xc2\xa2", minus = "\xe2\x88\x92";
    struct Case
    {
        int cents;
        std::string text;
    };
    const Case cases[] = {
        { 3, "+3" + cent },       { -3, minus + "3" + cent },       { 0, "0" + cent },
        { 1, "+1" + cent },       { -1, minus + "1" + cent },       { 50, "+50" + cent },
        { 1200, "+1200" + cent }, { -1200, minus + "1200" + cent },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::deviationText (c.cents), c.text) << c.cents;
}

TEST (NoteReadoutText, CentsRoundHalfAwayFromZeroAndStayWithinTheTexts)
{
    struct Case
    {
        float cents;
        int shown;
    };
    // Ties go outwards, 2.5 to 3 and -2.5 to -3, and the result is held to 1200 either way, so
    // 1300 shows as 1200.
    const Case cases[] = {
        { 2.5f, 3 },       { -2.5f, -3 },       { 2.49f, 2 },     { -2.49f, -2 },     { 0.4f, 0 },
        { -0.4f, 0 },      { 0.5f, 1 },         { -0.5f, -1 },    { 1199.6f, 1200 },  { -1199.4f, -1199 },
        { 1300.0f, 1200 }, { -5000.0f, -1200 }, { 1.0e9f, 1200 }, { -1.0e9f, -1200 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::shownCents (c.cents), c.shown) << c.cents;
    EXPECT_EQ (corvane::largestShownCents, 1200);
}

TEST (NoteReadoutText, NoPitchIsAnEnDash)
{
    EXPECT_EQ (std::string (corvane::noPitchText), "\xe2\x80\x93");
}
