#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

/** The pitch detector written out step by step in the plainest form, with fresh buffers on every
    call and no shortcuts. It is the yardstick for corvane::PitchDetector: whatever is done to make
    the real detector faster, its answers must stay bit-identical to these. Keep this file an
    obvious, line-by-line reading of the algorithm rather than something clever. */
namespace corvane::reference
{
/** Every intermediate of one run, so a test can tell why a frame got the answer it did. */
struct PitchTrace
{
    double energy = 0.0;
    int minLag = 0;
    int maxLag = -1;
    std::vector<double> difference;           // d[0..maxLag]
    std::vector<double> normalisedDifference; // n[0..maxLag]
    std::optional<int> firstDip;              // first lag in minLag..maxLag with n < 0.2
    int dip = 0;                              // after walking down to the bottom of that dip
    double lag = 0.0;                         // after parabolic refinement
    double frequency = 0.0;                   // sampleRate / lag
    std::optional<float> pitch;               // the answer
};

inline PitchTrace tracePitch (const float* x, double sampleRate)
{
    constexpr int frameSize = 2048;
    constexpr int window = 1024;
    constexpr int largestLag = 1024;

    PitchTrace trace;

    // 1. The energy gate. A NaN rate is treated like a missing one.
    double energy = 0.0;
    for (int j = 0; j < frameSize; ++j)
        energy += static_cast<double> (x[j]) * static_cast<double> (x[j]);
    trace.energy = energy;
    if (! std::isfinite (energy) || energy <= 0.0 || energy < 0.3 || ! (sampleRate > 0.0))
        return trace;

    // 2. The shortest lag, for 1300 Hz.
    const double c = std::ceil (sampleRate / 1300.0);
    if (c > largestLag)
        return trace;
    const int minLag = std::max (2, static_cast<int> (c));

    // 3. The longest lag, for 60 Hz.
    const int maxLag = static_cast<int> (std::min (std::floor (sampleRate / 60.0), static_cast<double> (largestLag)));
    trace.minLag = minLag;
    trace.maxLag = maxLag;
    if (minLag > maxLag)
        return trace;

    // 4. The difference function.
    std::vector<double> d (static_cast<size_t> (maxLag + 1), 0.0);
    for (int t = 0; t <= maxLag; ++t)
    {
        double sum = 0.0;
        for (int j = 0; j < window; ++j)
        {
            const double delta = static_cast<double> (x[j]) - static_cast<double> (x[j + t]);
            sum += delta * delta;
        }
        d[static_cast<size_t> (t)] = sum;
    }

    // 5. The cumulative-mean-normalised difference.
    std::vector<double> n (static_cast<size_t> (maxLag + 1), 0.0);
    n[0] = 1.0;
    double running = 0.0;
    for (int t = 1; t <= maxLag; ++t)
    {
        running += d[static_cast<size_t> (t)];
        if (running > 0.0)
            n[static_cast<size_t> (t)] = d[static_cast<size_t> (t)] * t / running;
        else
            n[static_cast<size_t> (t)] = 1.0;
    }
    trace.difference = d;
    trace.normalisedDifference = n;
    const auto at = [&n] (int t) { return n[static_cast<size_t> (t)]; };

    // 6. The first lag under the threshold; a deeper dip further on is ignored.
    int t = minLag;
    while (t <= maxLag && ! (at (t) < 0.2))
        ++t;
    if (t > maxLag)
        return trace;
    trace.firstDip = t;

    // 7. Walk down to the bottom of that dip.
    while (t < maxLag && at (t + 1) < at (t))
        ++t;
    trace.dip = t;

    // A dip still falling at the largest lag has its bottom beyond the window: no pitch.
    if (t == maxLag)
        return trace;

    // 8. Parabolic refinement, only where t has a neighbour on each side and is a local minimum.
    double lag = t;
    if (0 < t && t < maxLag && at (t) <= at (t - 1) && at (t) <= at (t + 1))
    {
        const double q = at (t - 1) - 2.0 * at (t) + at (t + 1);
        if (q > 0.0)
            lag = t + (at (t - 1) - at (t + 1)) * 0.5 / q;
    }
    trace.lag = lag;

    // 9. The accepted range, half a semitone beyond C2 and C6.
    const double f = sampleRate / lag;
    trace.frequency = f;
    if (f < 63.544 || f > 1077.1647)
        return trace;
    trace.pitch = static_cast<float> (f);
    return trace;
}

inline std::optional<float> detectPitch (const float* frame, double sampleRate)
{
    return tracePitch (frame, sampleRate).pitch;
}
} // namespace corvane::reference
