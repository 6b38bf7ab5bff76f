#pragma once

#include <cmath>

namespace corvane
{
/** Rounds to the nearest integer, halves to the even neighbour, independently of the
    floating-point environment's rounding mode: choice indices and physical pixel sizes round
    the same on every thread and machine. */
inline double roundHalfToEven (double value) noexcept
{
    const auto below = std::floor (value);
    const auto fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    return std::fmod (below, 2.0) == 0.0 ? below : below + 1.0;
}
} // namespace corvane
