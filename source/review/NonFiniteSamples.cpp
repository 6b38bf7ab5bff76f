#include "review/NonFiniteSamples.h"

#include <cmath>
#include <limits>

namespace corvane::review
{
std::int64_t silenceNonFiniteSamples (float* samples, int count) noexcept
{
    // Nearly every block holds none: the whole block is checked first, in a loop without
    // branches that the compiler makes a few samples at a time.
    bool allFinite = true;
    for (int i = 0; i < count; ++i)
        allFinite &= std::fabs (samples[i]) <= std::numeric_limits<float>::max();
    if (allFinite)
        return 0;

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
