#include "analysis/PitchDetector.h"

#include "analysis/DifferenceFunction.h"
#include "analysis/FrameMeasurements.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
PitchDetector::PitchDetector()
    : samples (static_cast<size_t> (frameLength + differencePadding), 0.0)
    , difference (static_cast<size_t> (largestLag + 1), 0.0)
    , normalisedDifference (static_cast<size_t> (largestLag + 1), 0.0)
{
}

double PitchDetector::highestAcceptedHzFor (int highestNote) noexcept
{
    return highestAcceptedHz * highestNoteFactor (highestNote);
}

PitchDetector::LagRange PitchDetector::lagRange (double sampleRate, int highestNote) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return {};

    const auto searchedHz = highestSearchedHz * highestNoteFactor (highestNoteCarried (highestNote, sampleRate));
    const auto shortest = std::ceil (sampleRate / searchedHz);
    if (shortest > largestLag)
        return {};

    const auto longest = std::min (std::floor (sampleRate / lowestSearchedHz), static_cast<double> (largestLag));
    return { std::max (2, static_cast<int> (shortest)), static_cast<int> (longest) };
}

std::optional<float> PitchDetector::detect (const float* frame, double sampleRate, int highestNote) noexcept
{
    return detectMeasured (frame, sampleRate, frameEnergy (frame), highestNote);
}

std::optional<float> PitchDetector::detectMeasured (const float* frame, double sampleRate, double energy,
                                                    int highestNote) noexcept
{
    // A non-finite sample makes the energy non-finite, and such a frame has no pitch.
    if (! std::isfinite (energy) || energy <= 0.0 || energy < energyGate)
        return std::nullopt;

    const auto note = highestNoteCarried (highestNote, sampleRate);
    const auto lags = lagRange (sampleRate, note);
    if (lags.first > lags.last)
        return std::nullopt;

    std::copy_n (frame, frameLength, samples.data());
    computeDifferenceFunction (samples.data(), windowLength, lags.last, difference.data());
    normaliseDifference (lags.last);

    // Only the first dip below the threshold counts, even when a later one is deeper.
    int dip = lags.first;
    while (dip <= lags.last && ! (normalisedDifference[static_cast<size_t> (dip)] < threshold))
        ++dip;
    if (dip > lags.last)
        return std::nullopt;

    while (dip < lags.last &&
           normalisedDifference[static_cast<size_t> (dip + 1)] < normalisedDifference[static_cast<size_t> (dip)])
        ++dip;

    // A dip that is still falling at the largest lag has its bottom beyond the window; taking
    // the edge would report a pitch that is not there (80 Hz read as 86 Hz at 88.2 kHz).
    if (dip == lags.last)
        return std::nullopt;

    const auto frequency = sampleRate / refinedLag (dip, lags.last);
    if (frequency < lowestAcceptedHz || frequency > highestAcceptedHzFor (note))
        return std::nullopt;

    return static_cast<float> (frequency);
}

void PitchDetector::normaliseDifference (int maxLag) noexcept
{
    normalisedDifference[0] = 1.0;
    double runningSum = 0.0;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        const auto d = difference[static_cast<size_t> (lag)];
        runningSum += d;
        normalisedDifference[static_cast<size_t> (lag)] = runningSum > 0.0 ? d * lag / runningSum : 1.0;
    }
}

double PitchDetector::refinedLag (int dip, int maxLag) const noexcept
{
    if (dip <= 0 || dip >= maxLag)
        return dip;

    const auto before = normalisedDifference[static_cast<size_t> (dip - 1)];
    const auto at = normalisedDifference[static_cast<size_t> (dip)];
    const auto after = normalisedDifference[static_cast<size_t> (dip + 1)];
    if (at > before || at > after)
        return dip; // the dip sits right at the shortest lag, on a falling slope

    const auto curvature = before - 2.0 * at + after;
    if (curvature > 0.0)
        return dip + (before - after) * 0.5 / curvature;
    return dip;
}

int highestNoteCarried (int highestNote, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return defaultHighestNote;
    auto note = clampedToHighestNoteChoices (highestNote);
    const auto carries = [sampleRate] (int n)
    { return PitchDetector::highestSearchedHz * highestNoteFactor (n) <= sampleRate / 2.0; };
    while (note > defaultHighestNote && ! carries (note))
        --note;
    return note;
}
} // namespace corvane
