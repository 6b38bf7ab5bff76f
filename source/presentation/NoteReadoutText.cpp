/*
 * Turns a float deviation into display text: shownCents bounds and rounds it to an integer, to
 * which deviationText adds sign and unit.
 */
#include "presentation/NoteReadoutText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane
{
namespace
{
    constexpr auto minusSign = "\xe2\x88\x92";
    constexpr auto centSuffix = " \xc2\xa2";
} // namespace

int shownCents (float cents) noexcept
{
    // Clamping before rounding keeps lround's result within int.
    const auto clamped =
        std::clamp (cents, static_cast<float> (-largestShownCents), static_cast<float> (largestShownCents));
    return static_cast<int> (std::lround (clamped));
}

std::string deviationText (int cents)
{
    const auto sign = cents > 0 ? "+" : cents < 0 ? minusSign : "";
    return sign + std::to_string (std::abs (cents)) + centSuffix;
}
} // namespace corvane
