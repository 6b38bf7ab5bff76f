#pragma once

namespace corvane
{
/** Extra samples of zero padding the input needs past its last sample: the kernel works on
    blocks of lags and may read (but never uses) that far. */
inline constexpr int differencePadding = 128;

/** The difference function of the pitch detector, d[lag] = sum over j = 0..window - 1 of
    (x[j] - x[j + lag])^2 for lag = 0..maxLag, in double precision with every sum taken in
    index order, exactly as the plain double loop computes it, bit for bit.

    Several lags are computed side by side in SIMD registers (each lag in its own lane, so each
    sum still runs over j in order, with separate multiply and add, never fused); the widest
    instruction set the CPU offers is chosen at run time, with a portable fallback.

    x holds window + maxLag samples followed by differencePadding zeros; d holds maxLag + 1
    values. Allocates nothing. */
void computeDifferenceFunction (const double* x, int window, int maxLag, double* d) noexcept;

/** The plain double loop it must equal, kept for comparison and benchmarks. */
void computeDifferenceFunctionPlainly (const double* x, int window, int maxLag, double* d) noexcept;
} // namespace corvane
