#include "theory/Temperament.h"

#include "theory/ChoiceNames.h"

#include <cctype>
#include <cmath>

namespace corvane
{
namespace
{
    double centsOf (double ratio) noexcept
    {
        return 1200.0 * std::log2 (ratio);
    }

    // The pitch classes around the circle of fifths from C, and where each lies above C: the
    // fifth from circle[i] to circle[i + 1] is fifth i, the last one closing the circle on C.
    constexpr std::array<int, 12> circle { 0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5 };
    enum Fifth
    {
        cToG,
        gToD,
        dToA,
        aToE,
        eToB,
        bToFSharp,
        fSharpToCSharp,
        cSharpToGSharp,
        gSharpToEFlat,
        eFlatToBFlat,
        bFlatToF,
        fToC,
    };

    /** Sizes of the twelve fifths: all pure, then narrowed where the temperament says. */
    std::array<double, 12> fifthsOf (Temperament temperament) noexcept
    {
        std::array<double, 12> fifths {};
        fifths.fill (pureFifthCents());
        const auto narrow = [&fifths] (std::initializer_list<Fifth> which, double by)
        {
            for (const auto fifth : which)
                fifths[static_cast<size_t> (fifth)] -= by;
        };

        // The eleven fifths from E flat up to G sharp, leaving the wolf from G sharp to E flat.
        const std::initializer_list<Fifth> eFlatToGSharp { eFlatToBFlat, bFlatToF,       fToC,          cToG,
                                                           gToD,         dToA,           aToE,          eToB,
                                                           bToFSharp,    fSharpToCSharp, cSharpToGSharp };
        switch (temperament)
        {
            case Temperament::pythagorean:
                break;
            case Temperament::quarterCommaMeantone:
                narrow (eFlatToGSharp, syntonicCommaCents() / 4.0);
                break;
            case Temperament::werckmeisterIII:
                narrow ({ cToG, gToD, dToA, bToFSharp }, pythagoreanCommaCents() / 4.0);
                break;
            case Temperament::kirnbergerIII:
                narrow ({ cToG, gToD, dToA, aToE }, syntonicCommaCents() / 4.0);
                narrow ({ fSharpToCSharp }, schismaCents());
                break;
            case Temperament::vallotti:
                narrow ({ fToC, cToG, gToD, dToA, aToE, eToB }, pythagoreanCommaCents() / 6.0);
                break;
        }
        return fifths;
    }

    double withinOctave (double cents) noexcept
    {
        return cents - 1200.0 * std::floor (cents / 1200.0);
    }
} // namespace

double pureFifthCents() noexcept
{
    return centsOf (1.5);
}

double pythagoreanCommaCents() noexcept
{
    return 12.0 * pureFifthCents() - 7.0 * 1200.0;
}

double syntonicCommaCents() noexcept
{
    return centsOf (81.0 / 80.0);
}

double schismaCents() noexcept
{
    return pythagoreanCommaCents() - syntonicCommaCents();
}

TwelveToneTuning temperamentFromC (Temperament temperament) noexcept
{
    const auto fifths = fifthsOf (temperament);
    TwelveToneTuning tuning;

    // Up the circle from C to G sharp, and down it from C to E flat: the wolf, wherever the
    // temperament leaves it, is the one fifth never walked.
    double up = 0.0;
    for (size_t i = 0; i < 8; ++i)
    {
        up += fifths[i];
        tuning.cents[static_cast<size_t> (circle[i + 1])] = withinOctave (up);
    }
    double down = 0.0;
    for (size_t i = 11; i >= 9; --i)
    {
        down -= fifths[i];
        tuning.cents[static_cast<size_t> (circle[i])] = withinOctave (down);
    }
    tuning.cents[0] = 0.0;
    return tuning;
}

std::optional<Temperament> temperamentNamed (std::string_view name) noexcept
{
    return choiceNamed (allTemperaments, temperamentNames, name, LetterCase::ignored);
}
} // namespace corvane
