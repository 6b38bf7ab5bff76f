#include "theory/Scales.h"

#include "theory/NoteNames.h"

namespace corvane
{
namespace
{
    struct ScaleDefinition
    {
        SemitoneSet members;
        DegreeRow degrees;
    };

    template <typename... Semitones>
    constexpr SemitoneSet setOf (Semitones... semitones)
    {
        SemitoneSet set {};
        ((set[static_cast<size_t> (semitones)] = true), ...);
        return set;
    }

    constexpr SemitoneSet allTwelve = setOf (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);

    // Seven-note modes number their members 1, 2, 3 ... in ascending order of semitone.
    constexpr ScaleDefinition counted (SemitoneSet members)
    {
        DegreeRow degrees {};
        int next = 1;
        for (size_t s = 0; s < 12; ++s)
            if (members[s] && next <= 7)
                degrees[s] = next++;
        return { members, degrees };
    }

    // Scales that are not seven-note modes take their degree numbers from a fixed row, which
    // may give one degree to two semitones (the blues' b5 and 5).
    constexpr ScaleDefinition withRow (SemitoneSet members, DegreeRow degrees)
    {
        return { members, degrees };
    }

    constexpr std::array<ScaleDefinition, numScales> definitions {
        ScaleDefinition { allTwelve, {} },
        counted (setOf (0, 2, 4, 5, 7, 9, 11)), // major
        counted (setOf (0, 2, 3, 5, 7, 8, 10)), // minor
        counted (setOf (0, 2, 3, 5, 7, 8, 11)), // harmonic minor
        counted (setOf (0, 2, 3, 5, 7, 9, 11)), // melodic minor
        withRow (setOf (0, 2, 4, 7, 9), { 1, 0, 2, 0, 3, 0, 0, 5, 0, 6, 0, 0 }),
        withRow (setOf (0, 3, 5, 7, 10), { 1, 0, 0, 3, 0, 4, 0, 5, 0, 0, 7, 0 }),
        withRow (setOf (0, 3, 5, 6, 7, 10), { 1, 0, 0, 3, 0, 4, 5, 5, 0, 0, 7, 0 }),
        counted (setOf (0, 2, 3, 5, 7, 9, 10)), // dorian
        counted (setOf (0, 1, 3, 5, 7, 8, 10)), // phrygian
        counted (setOf (0, 2, 4, 6, 7, 9, 11)), // lydian
        counted (setOf (0, 2, 4, 5, 7, 9, 10)), // mixolydian
        counted (setOf (0, 1, 3, 5, 6, 8, 10)), // locrian
        withRow (setOf (0, 2, 4, 6, 8, 10), { 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 7, 0 }),
        withRow (setOf (0, 3, 4, 7, 8, 11), { 1, 0, 0, 3, 3, 0, 0, 5, 5, 0, 0, 7 }),
        withRow (setOf (0, 1, 3, 4, 6, 7, 9, 10), { 1, 2, 0, 2, 3, 0, 4, 5, 0, 6, 7, 0 }),
        withRow (setOf (0, 2, 3, 5, 6, 8, 9, 11), { 1, 0, 2, 3, 0, 4, 5, 0, 6, 6, 0, 7 }),
        counted (setOf (0, 2, 3, 6, 7, 8, 11)),  // hungarian minor
        counted (setOf (0, 1, 3, 5, 7, 8, 11)),  // neapolitan minor
        counted (setOf (0, 1, 3, 5, 7, 9, 11)),  // neapolitan major
        counted (setOf (0, 1, 4, 6, 8, 10, 11)), // enigmatic
        counted (setOf (0, 1, 4, 5, 6, 8, 11)),  // persian
        counted (setOf (0, 1, 4, 5, 7, 8, 11)),  // double harmonic major
        withRow (setOf (0, 1, 3, 4, 6, 8, 10), { 1, 2, 0, 2, 3, 0, 5, 0, 6, 0, 7, 0 }),
        withRow (setOf (0, 2, 4, 5, 7, 8, 9, 11), { 1, 0, 2, 0, 3, 4, 0, 5, 5, 6, 0, 7 }),
        withRow (setOf (0, 2, 4, 5, 7, 9, 10, 11), { 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 7, 7 }),
    };

    // A value that is not one of the enumerators (a cast from a bad index) reads as chromatic.
    const ScaleDefinition& definitionOf (Scale scale) noexcept
    {
        const auto index = static_cast<int> (scale);
        return index >= 0 && index < numScales ? definitions[static_cast<size_t> (index)] : definitions[0];
    }
} // namespace

SemitoneSet semitonesInScale (Scale scale) noexcept
{
    return definitionOf (scale).members;
}

bool isInScale (Scale scale, int n) noexcept
{
    return definitionOf (scale).members[static_cast<size_t> (pitchClass (n))];
}

DegreeRow degreeNumbers (Scale scale) noexcept
{
    return definitionOf (scale).degrees;
}

const char* scaleDegreeLabel (Scale scale, int n) noexcept
{
    const auto semitone = pitchClass (n);
    return intervalLabel (definitionOf (scale).degrees[static_cast<size_t> (semitone)], semitone);
}
} // namespace corvane
