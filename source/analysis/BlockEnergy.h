#pragma once

namespace corvane
{
/** The sum of the squares of numSamples samples, in double precision, summed in whatever order
    is fastest on this CPU (many independent chains, in SIMD lanes where the CPU has them). Each
    square is exact, so the result differs from the sum in sample order only by rounding, which
    for these non-negative terms is within (numSamples - 1) * 2^-53 of the exact sum, relatively,
    as it is for the sum in order. Allocates nothing. */
double blockEnergyInAnyOrder (const float* samples, int numSamples) noexcept;
} // namespace corvane
