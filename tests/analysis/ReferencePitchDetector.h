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
    int highestNote = 84; // the highest note in force, after the cap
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

/** highestNote is a MIDI note from 84 (C6, the detector's default) to 108 (C8). */
inline PitchTrace tracePitch (const float* x, double sampleRate, int highestNote = 84)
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

    // 2. The highest note, kept within C6..C8 and lowered a note at a time while the search for
    //    it would reach above half the sample rate, but never below C6. The highest frequencies
    //    searched and accepted are C6's (1300 Hz and 1077.1647 Hz) times 2^((note - C6) / 12).
    int note = std::clamp (highestNote, 84, 108);
    while (note > 84 && 1300.0 * std::exp2 ((note - 84) / 12.0) > sampleRate / 2.0)
        --note;
    const double factor = std::exp2 ((note - 84) / 12.0);
    trace.highestNote = note;

    // 3. The shortest lag, for 1300 Hz times the factor.
    const double c = std::ceil (sampleRate / (1300.0 * factor));
    if (c > largestLag)
        return trace;
    const int minLag = std::max (2, static_cast<int> (c));

    // 4. The longest lag, for 60 Hz.
    const int maxLag = static_cast<int> (std::min (std::floor (sampleRate / 60.0), static_cast<double> (largestLag)));
    trace.minLag = minLag;
    trace.maxLag = maxLag;
    if (minLag > maxLag)
        return trace;

    // 5. The difference function.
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

    // 6. The cumulative-mean-normalised difference.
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

    // 7. The first lag under the threshold; a deeper dip further on is ignored.
    int t = minLag;
    while (t <= maxLag && ! (at (t) < 0.2))
        ++t;
    if (t > maxLag)
        return trace;
    trace.firstDip = t;

    // 8. Walk down to the bottom of that dip.
    while (t < maxLag && at (t + 1) < at (t))
        ++t;
    trace.dip = t;

    // A dip still falling at the largest lag has its bottom beyond the window: no pitch.
    if (t == maxLag)
        return trace;

    // 9. Parabolic refinement, only where t has a neighbour on each side and is a local minimum.
    double lag = t;
    if (0 < t && t < maxLag && at (t) <= at (t - 1) && at (t) <= at (t + 1))
    {
        const double q = at (t - 1) - 2.0 * at (t) + at (t + 1);
        if (q > 0.0)
            lag = t + (at (t - 1) - at (t + 1)) * 0.5 / q;
    }
    trace.lag = lag;

    // 10. The accepted range, half a semitone beyond C2 and the highest note.
    const double f = sampleRate / lag;
    trace.frequency = f;
    if (f < 63.544 || f > 1077.1647 * factor)
        return trace;
    trace.pitch = static_cast<float> (f);
    return trace;
}

inline std::optional<float> detectPitch (const float* frame, double sampleRate, int highestNote = 84)
{
    return tracePitch (frame, sampleRate, highestNote).pitch;
}
} // namespace corvane::reference
