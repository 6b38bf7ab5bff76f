/*
 * Checks how choiceFromIndex turns a float into an enumerator: the value is rounded with halves
 * going to the even neighbour, and a result that matches no enumerator gives way to a fallback
 * belonging to the enum type. The fallbacks pinned here are major, equal temperament, two octaves
 * and flats. The same rule is run on plain floats and on pointers to atomic floats, where a null
 * pointer also yields the fallback.
 */
#include "theory/ChoiceIndex.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (ChoiceIndex, ScaleRoundsHalvesToEvenAndFallsBackToMajor)
{
    struct Case
    {
        float value;
        Scale expected;
    };
    // The last scale has index 25, so 25.4 still rounds into range while 25.5 ties to 26 and falls
    // back to major. Below zero, -0.5 ties to zero and stays chromatic, but -0.6 becomes -1 and
    // falls back. The fallback is index 1 and not index 0, so a clamp to the nearest end would
    // fail here.
    const Case cases[] = {
        { 0.0f, Scale::chromatic },      { 0.5f, Scale::chromatic },        { 1.5f, Scale::minor },
        { 2.5f, Scale::minor },          { 3.4999f, Scale::harmonicMinor }, { 24.5f, Scale::bebopMajor },
        { 25.0f, Scale::bebopDominant }, { 25.4f, Scale::bebopDominant },   { 25.5f, Scale::major },
        { 25.6f, Scale::major },         { 26.0f, Scale::major },           { -0.4f, Scale::chromatic },
        { -0.5f, Scale::chromatic },     { -0.6f, Scale::major },           { -1.0f, Scale::major },
        { 7.0f, Scale::blues },          { 1.0e30f, Scale::major },         { -1.0e30f, Scale::major },
        { notANumber, Scale::major },    { infinity, Scale::major },        { -infinity, Scale::major },
    };
    for (const auto& c : cases)
        EXPECT_EQ (choiceFromIndex<Scale> (c.value), c.expected) << c.value;
}

TEST (ChoiceIndex, OtherChoicesAndTheirFallbacks)
{
    EXPECT_EQ (choiceFromIndex<TuningSystem> (0.0f), TuningSystem::equalTemperament);
    EXPECT_EQ (choiceFromIndex<TuningSystem> (1.0f), TuningSystem::just);
    // The tie at 1.5 goes up to 2, one past just, hence the fallback.
    EXPECT_EQ (choiceFromIndex<TuningSystem> (1.5f), TuningSystem::equalTemperament);
    EXPECT_EQ (choiceFromIndex<TuningSystem> (notANumber), TuningSystem::equalTemperament);

    EXPECT_EQ (choiceFromIndex<DisplayRange> (1.0f), DisplayRange::oneFullOctave);
    EXPECT_EQ (choiceFromIndex<DisplayRange> (2.0f), DisplayRange::twoHalfOctaves);
    EXPECT_EQ (choiceFromIndex<DisplayRange> (3.0f), DisplayRange::twoOctaves);
    EXPECT_EQ (choiceFromIndex<DisplayRange> (-infinity), DisplayRange::twoOctaves);

    EXPECT_EQ (choiceFromIndex<NoteSpelling> (1.0f), NoteSpelling::sharps);
    EXPECT_EQ (choiceFromIndex<NoteSpelling> (0.5f), NoteSpelling::flats);
    EXPECT_EQ (choiceFromIndex<NoteSpelling> (2.0f), NoteSpelling::flats);
    EXPECT_EQ (choiceFromIndex<NoteSpelling> (infinity), NoteSpelling::flats);
}

TEST (ChoiceIndex, ReadsAParameterHandleOrFallsBackWithoutOne)
{
    const std::atomic<float> scale { 8.0f };
    const std::atomic<float> spelling { 1.0f };
    EXPECT_EQ (choiceFromIndex<Scale> (&scale), Scale::dorian);
    EXPECT_EQ (choiceFromIndex<NoteSpelling> (&spelling), NoteSpelling::sharps);

    EXPECT_EQ (choiceFromIndex<Scale> (nullptr), Scale::major);
    EXPECT_EQ (choiceFromIndex<TuningSystem> (nullptr), TuningSystem::equalTemperament);
    EXPECT_EQ (choiceFromIndex<DisplayRange> (nullptr), DisplayRange::twoOctaves);
    EXPECT_EQ (choiceFromIndex<NoteSpelling> (nullptr), NoteSpelling::flats);
}

TEST (ChoiceIndex, RoundHalfToEvenIgnoresTheRoundingMode)
{
    // Ties go to the even neighbour on both sides of zero, so -1.5 and -2.5 both give -2; 2.4999
    // is no tie and simply rounds down.
    EXPECT_EQ (roundHalfToEven (0.5), 0.0);
    EXPECT_EQ (roundHalfToEven (1.5), 2.0);
    EXPECT_EQ (roundHalfToEven (-1.5), -2.0);
    EXPECT_EQ (roundHalfToEven (-2.5), -2.0);
    EXPECT_EQ (roundHalfToEven (2.4999), 2.0);
}
