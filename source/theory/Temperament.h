#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane
{
/** A tuning of the twelve pitch classes: where each lies above the first, in cents. The first
    is 0 and every other lies at or above it (a unison with it, as a Scala file may have) and
    below the period of 1200 cents, so that degree k
    (k = 0..11) is the pitch class k semitones above wherever the tuning is anchored. */
struct TwelveToneTuning
{
    std::array<double, 12> cents {};

    bool operator== (const TwelveToneTuning& other) const noexcept = default;
};

/** The historical temperaments built in, computed from their definitions as sizes of the
    twelve fifths around the circle, tuned from C. */
enum class Temperament
{
    pythagorean = 0,
    quarterCommaMeantone = 1,
    werckmeisterIII = 2,
    kirnbergerIII = 3,
    vallotti = 4,
};

inline constexpr std::array<Temperament, 5> allTemperaments { Temperament::pythagorean,
                                                              Temperament::quarterCommaMeantone,
                                                              Temperament::werckmeisterIII, Temperament::kirnbergerIII,
                                                              Temperament::vallotti };

inline constexpr std::array<const char*, 5> temperamentNames { "Pythagorean", "Quarter-comma meantone",
                                                               "Werckmeister III", "Kirnberger III", "Vallotti" };

/** The commas the temperaments are built from, in cents. */
double pureFifthCents() noexcept;        // 3/2
double pythagoreanCommaCents() noexcept; // twelve pure fifths over seven octaves
double syntonicCommaCents() noexcept;    // 81/80
double schismaCents() noexcept;          // their difference

/** A temperament's pitch classes above C. */
TwelveToneTuning temperamentFromC (Temperament temperament) noexcept;

/** The temperament whose name matches, ignoring case. */
std::optional<Temperament> temperamentNamed (std::string_view name) noexcept;
} // namespace corvane
