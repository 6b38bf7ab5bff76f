/*
 * Overwrites NaN and infinite samples with zero directly in the caller's buffer, leaving finite
 * ones as they are.
 */
#include "review/NonFiniteSamples.h"

#include <cmath>

namespace corvane::review
{
std::int64_t silenceNonFiniteSamples (float* samples, int count) noexcept
{
    std::int64_t replaced = 0;
    for (int i = 0; i < count; ++i)
    {
        if (! std::isfinite (samples[i]))
        {
            samples[i] = 0.0f;
            ++replaced;
        }
    }
    return replaced;
}
} // namespace corvane::review
