/*
 * Checks the built-in historical temperaments against published-style cent tables, then the small
 * intervals they are built from, then lookup by name. temperamentFromC returns twelve offsets in
 * cents counted from C, and these are compared one pitch class at a time. The commas are tested on
 * their own, so a failure there helps to explain a failure in the tables.
 */
#include "theory/Temperament.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using corvane::Temperament;

// Each temperament's twelve pitch classes above C, in cents, as the tables of historical
// tunings give them (to three decimals): C, C#, D, Eb, E, F, F#, G, G#, A, Bb, B.
TEST (Temperament, EachBuiltInTemperamentPlacesTheTwelvePitchClassesAsItsDefinitionDoes)
{
    struct Case
    {
        Temperament temperament;
        std::array<double, 12> cents;
    };
    const Case cases[] = {
        { Temperament::pythagorean,
          { 0.0, 113.685, 203.910, 294.135, 407.820, 498.045, 611.730, 701.955, 815.640, 905.865, 996.090, 1109.775 } },
        { Temperament::quarterCommaMeantone,
          { 0.0, 76.049, 193.157, 310.265, 386.314, 503.422, 579.471, 696.578, 772.627, 889.735, 1006.843, 1082.892 } },
        { Temperament::werckmeisterIII,
          { 0.0, 90.225, 192.180, 294.135, 390.225, 498.045, 588.270, 696.090, 792.180, 888.270, 996.090, 1092.180 } },
        { Temperament::kirnbergerIII,
          { 0.0, 90.225, 193.157, 294.135, 386.314, 498.045, 590.224, 696.578, 792.180, 889.735, 996.090, 1088.269 } },
        { Temperament::vallotti,
          { 0.0, 94.135, 196.090, 298.045, 392.180, 501.955, 592.180, 698.045, 796.090, 894.135, 1000.000, 1090.225 } },
    };
    for (const auto& c : cases)
    {
        const auto tuning = corvane::temperamentFromC (c.temperament);
        for (size_t pc = 0; pc < 12; ++pc)
            EXPECT_NEAR (tuning.cents[pc], c.cents[pc], 0.001)
                << corvane::temperamentNames[static_cast<size_t> (c.temperament)] << ", pitch class " << pc;
    }
}

TEST (Temperament, CommasAndTheMeantoneThirdComeOutPure)
{
    // Twelve pure fifths exceed seven octaves by 8423.460 - 8400 = 23.460 cents. The schisma below
    // is the difference of the two commas, 23.460 - 21.506 = 1.954.
    EXPECT_NEAR (corvane::pythagoreanCommaCents(), 23.460, 0.001);
    EXPECT_NEAR (corvane::syntonicCommaCents(), 21.506, 0.001);
    EXPECT_NEAR (corvane::schismaCents(), 1.954, 0.001);
    // Quarter-comma meantone exists for its pure major thirds: C-E is 5/4.
    EXPECT_NEAR (corvane::temperamentFromC (Temperament::quarterCommaMeantone).cents[4], 1200.0 * std::log2 (1.25),
                 1.0e-9);
}

TEST (Temperament, FoundByNameIgnoringCase)
{
    EXPECT_EQ (corvane::temperamentNamed ("werckmeister iii"), Temperament::werckmeisterIII);
    EXPECT_EQ (corvane::temperamentNamed ("Quarter-comma meantone"), Temperament::quarterCommaMeantone);
    // Only a full name matches; a beginning of one finds nothing.
    EXPECT_EQ (corvane::temperamentNamed ("Werckmeister"), std::nullopt);
    EXPECT_EQ (corvane::temperamentNamed (""), std::nullopt);
}
