#pragma once

#include <cstddef>
#include <vector>

namespace testing_support
{
/** Frequency of a steady sine over [from, to) from its rising zero crossings, interpolated
    between samples; 0 where fewer than two cross. */
inline double measuredFrequency (const std::vector<float>& samples, std::size_t from, std::size_t to, double rate)
{
    std::vector<double> crossings;
    for (auto i = from + 1; i < to; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) +
                                 samples[i - 1] / static_cast<double> (samples[i - 1] - samples[i]));
    if (crossings.size() < 2)
        return 0.0;
    return static_cast<double> (crossings.size() - 1) / (crossings.back() - crossings.front()) * rate;
}
} // namespace testing_support
