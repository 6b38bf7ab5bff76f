#include "review/PeriodCandidates.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace corvane::review
{
namespace
{
    /** Double precision throughout: near a dip the difference is a small remainder of large
        energies, and single precision would leave its shape between whole lags to rounding.
        FFTW's planner keeps global state: plans are made and destroyed one at a time, while
        executing a plan on arrays of one's own is safe on any thread. */
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }

    int transformSizeFor (const TrackGeometry& geometry) noexcept
    {
        // Long enough that the circular autocorrelation never wraps within the lags searched:
        // the shortest power of two, or three quarters of one, which FFTW transforms about as
        // fast for each of its samples.
        const auto needed = geometry.frameLength + geometry.longestLag + 2;
        int size = 64;
        while (size < needed)
            size *= 2;
        return size / 4 * 3 >= needed ? size / 4 * 3 : size;
    }
} // namespace

struct PeriodFinder::Transform
{
    int size;
    double* samples;
    fftw_complex* spectrum;
    fftw_plan forward, backward;
    std::vector<double> energyBefore; // energyBefore[k]: sum of the squares of the first k samples
    std::vector<double> difference;   // per pair, lags 0..longestLag + 1
    std::vector<double> inversePairs; // 1 / (length - lag) for the length inverted last
    int invertedLength = 0;
    std::vector<double> runningSum;
    int length = 0;               // the samples of the frame analysed now
    std::vector<float> remainder; // a frame with the power of a sound heard before taken out

    explicit Transform (const TrackGeometry& geometry)
        : size (transformSizeFor (geometry))
        , energyBefore (static_cast<std::size_t> (geometry.frameLength) + 1)
        , difference (static_cast<std::size_t> (geometry.longestLag) + 2)
        , inversePairs (difference.size())
        , runningSum (difference.size())
        , remainder (static_cast<std::size_t> (geometry.frameLength))
    {
        const std::lock_guard<std::mutex> planning (plannerLock());
        samples = fftw_alloc_real (static_cast<std::size_t> (size));
        spectrum = fftw_alloc_complex (static_cast<std::size_t> (size / 2 + 1));
        forward = fftw_plan_dft_r2c_1d (size, samples, spectrum, FFTW_ESTIMATE);
        backward = fftw_plan_dft_c2r_1d (size, spectrum, samples, FFTW_ESTIMATE);
    }

    ~Transform()
    {
        const std::lock_guard<std::mutex> planning (plannerLock());
        fftw_destroy_plan (forward);
        fftw_destroy_plan (backward);
        fftw_free (samples);
        fftw_free (spectrum);
    }

    /** spectrum[bin][0] becomes the frame's power at bin, its imaginary part 0; so does
        power[bin] where power is given (sized size / 2 + 1). */
    void powerSpectrum (const float* frame, int frameLength, double* power = nullptr) noexcept
    {
        std::copy_n (frame, frameLength, samples);
        std::fill (samples + frameLength, samples + size, 0.0);
        fftw_execute (forward);
        for (int bin = 0; bin <= size / 2; ++bin)
        {
            auto& value = spectrum[bin];
            value[0] = value[0] * value[0] + value[1] * value[1];
            value[1] = 0.0;
            if (power != nullptr)
                power[bin] = value[0];
        }
    }
};

PeriodFinder::PeriodFinder (const TrackGeometry& geometryToUse)
    : geometry (geometryToUse)
    , transform (geometry.isEmpty() ? nullptr : std::make_unique<Transform> (geometry))
{
}

PeriodFinder::~PeriodFinder() = default;

namespace
{
    /** A frame holds the longest period it is searched for at least this many times. */
    constexpr double minimumPeriodsPerFrame = 2.5;

    /** Half the taps of the windowed-sinc interpolation of the autocorrelation between lags. */
    constexpr int interpolationHalfTaps = 8;

    /** The fraction of a sample between the lags at which a dip's refined depth is sought. */
    constexpr double refinementStep = 0.125;

    /** Dips this shallow between whole lags are not refined: noise, not a period. A narrow dip,
        which a tone of many harmonics makes, may lie well above its true bottom there. */
    constexpr double refinedBelow = 0.7;

    /** A dip is broad when parabolas through its whole lags one and two apart place its bottom
        within this many samples of each other: a parabola then places it best (within a
        hundredth of a cent on a steady tone). A narrower dip, which the harmonics of a high or
        bright tone make, is placed by the fine search between whole lags instead. */
    constexpr double broadDipAgreement = 0.01;

    /** Parabolic interpolation through a minimum and its neighbours a step apart: the offset of
        the vertex from the middle point, in steps (within half a step). */
    double vertexOffset (double before, double at, double after) noexcept
    {
        const auto curvature = before - 2.0 * at + after;
        if (! (curvature > 0.0))
            return 0.0;
        return std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5);
    }

    using Weights = std::array<double, 2 * interpolationHalfTaps>;

    /** The weights of the taps -interpolationHalfTaps + 1 .. interpolationHalfTaps around a
        whole lag, for a lag that far (strictly between 0 and 1) past it. */
    /** The cosine and sine of pi * k / interpolationHalfTaps for each tap k. */
    struct TapAngles
    {
        std::array<double, 2 * interpolationHalfTaps> cosines {}, sines {};
    };

    const TapAngles& tapAngles()
    {
        static const auto angles = []
        {
            TapAngles a;
            for (int k = -interpolationHalfTaps + 1; k <= interpolationHalfTaps; ++k)
            {
                const auto index = static_cast<std::size_t> (k + interpolationHalfTaps - 1);
                a.cosines[index] = std::cos (std::numbers::pi * k / interpolationHalfTaps);
                a.sines[index] = std::sin (std::numbers::pi * k / interpolationHalfTaps);
            }
            return a;
        }();
        return angles;
    }

    Weights interpolationWeights (double fraction) noexcept
    {
        Weights weights {};
        const auto sinPiFraction = std::sin (std::numbers::pi * fraction);
        // The window's cosine at each tap, from the fraction's own angle and the tap's.
        const auto& taps = tapAngles();
        const auto cosFraction = std::cos (std::numbers::pi * fraction / interpolationHalfTaps);
        const auto sinFraction = std::sin (std::numbers::pi * fraction / interpolationHalfTaps);
        for (int k = -interpolationHalfTaps + 1; k <= interpolationHalfTaps; ++k)
        {
            const auto index = static_cast<std::size_t> (k + interpolationHalfTaps - 1);
            const auto distance = fraction - k; // never 0
            const auto sinc = (k % 2 == 0 ? sinPiFraction : -sinPiFraction) / (std::numbers::pi * distance);
            const auto window = 0.5 + 0.5 * (cosFraction * taps.cosines[index] + sinFraction * taps.sines[index]);
            weights[index] = sinc * window;
        }
        return weights;
    }

    constexpr int gridFractions = static_cast<int> (1.0 / refinementStep);

    /** The weights for each fraction of the fine search's grid (index 0 is unused). */
    const std::array<Weights, gridFractions>& gridWeights()
    {
        static const auto table = []
        {
            std::array<Weights, gridFractions> weights {};
            for (int i = 1; i < gridFractions; ++i)
                weights[static_cast<std::size_t> (i)] = interpolationWeights (i * refinementStep);
            return weights;
        }();
        return table;
    }

    void sortByScore (PeriodCandidates& found) noexcept
    {
        std::sort (found.candidates.begin(), found.candidates.begin() + found.count,
                   [] (const auto& a, const auto& b) { return candidateScore (a) > candidateScore (b); });
    }

    void keepStrongest (PeriodCandidates& found, const PeriodCandidate& candidate) noexcept
    {
        // Placed after every candidate that scores as much, as sorting the list again would.
        const auto score = candidateScore (candidate);
        auto& list = found.candidates;
        auto position = static_cast<std::size_t> (found.count);
        while (position > 0 && candidateScore (list[position - 1]) < score)
            --position;
        if (position >= list.size())
            return;
        const auto last = std::min (static_cast<std::size_t> (found.count), list.size() - 1);
        std::move_backward (list.begin() + static_cast<std::ptrdiff_t> (position),
                            list.begin() + static_cast<std::ptrdiff_t> (last),
                            list.begin() + static_cast<std::ptrdiff_t> (last) + 1);
        list[position] = candidate;
        found.count = std::min (found.count + 1, PeriodCandidates::capacity);
    }

    /** sums[k] becomes the sum of the squares of the first k samples. Two samples are added to
        the sum at a time, so that each sum waits on the one before it half as often. */
    void sumSquares (const float* samples, int length, double* sums) noexcept
    {
        const auto square = [&] (int i) { return static_cast<double> (samples[i]) * static_cast<double> (samples[i]); };
        sums[0] = 0.0;
        int i = 0;
        for (; i + 1 < length; i += 2)
        {
            const auto first = square (i);
            sums[i + 1] = sums[i] + first;
            sums[i + 2] = sums[i] + (first + square (i + 1));
        }
        if (i < length)
            sums[i + 1] = sums[i] + square (i);
    }

    /** Whether the normalised difference d(lag) * lag / sums(lag), sums(lag) the sum of d over
        lags 1..lag, has a local minimum at a whole lag deeper than refinedBelow. Compared
        without dividing: every sum is positive once the first is, and where none has been
        summed yet the normalised difference is 1 by definition. */
    inline bool isDipAt (const std::vector<double>& d, const std::vector<double>& sums, std::size_t i) noexcept
    {
        const auto scaled = [&] (std::size_t k) { return d[k] * static_cast<double> (k); };
        if (! (sums[i] > 0.0) || ! (scaled (i) < refinedBelow * sums[i]))
            return false;
        const auto belowBefore = ! (sums[i - 1] > 0.0) || scaled (i) * sums[i - 1] < scaled (i - 1) * sums[i];
        return belowBefore && scaled (i) * sums[i + 1] <= scaled (i + 1) * sums[i];
    }

    /** Two dips this close, as a share of their lag, are the same period. */
    constexpr double samePeriodShare = 0.02;

    bool nearMultipleOf (double lag, double period) noexcept
    {
        const auto multiple = lag / period;
        return multiple > 1.0 - samePeriodShare &&
               std::fabs (multiple - std::round (multiple)) < samePeriodShare * std::round (multiple);
    }
} // namespace

void strengthenWith (PeriodCandidates& found, const PeriodCandidates& heardAgain, double ringingLag) noexcept
{
    const auto kept = [&] (double lag) { return ringingLag > 0.0 && nearMultipleOf (lag, ringingLag); };
    const auto samePeriod = [] (double lag, double other) { return std::fabs (other - lag) < samePeriodShare * lag; };
    for (int i = 0; i < found.count; ++i)
    {
        auto& candidate = found.candidates[static_cast<std::size_t> (i)];
        const auto lag = static_cast<double> (candidate.lag);
        if (kept (lag))
            continue;
        for (int j = 0; j < heardAgain.count; ++j)
        {
            const auto& again = heardAgain.candidates[static_cast<std::size_t> (j)];
            if (samePeriod (lag, static_cast<double> (again.lag)))
                candidate.strength = std::max (candidate.strength, again.strength);
        }
    }
    sortByScore (found);

    // A period the ring hid from the frame altogether is the new note's as much as one it weakened.
    for (int j = 0; j < heardAgain.count; ++j)
    {
        const auto& again = heardAgain.candidates[static_cast<std::size_t> (j)];
        const auto lag = static_cast<double> (again.lag);
        const auto known = std::any_of (found.candidates.begin(), found.candidates.begin() + found.count,
                                        [&] (const PeriodCandidate& candidate)
                                        { return samePeriod (static_cast<double> (candidate.lag), lag); });
        if (! known && ! kept (lag))
            keepStrongest (found, again);
    }
}

namespace
{
    constexpr double semitoneShare = 0.0595; // 2^(1/12) - 1
}

bool periodsRelated (double lag, double otherLag) noexcept
{
    if (! (lag > 0.0 && otherLag > 0.0))
        return false;
    const auto multiple = std::max (lag, otherLag) / std::min (lag, otherLag);
    return std::fabs (multiple - std::round (multiple)) < semitoneShare * std::round (multiple);
}

bool sameNote (double lag, double otherLag) noexcept
{
    return lag > 0.0 && otherLag > 0.0 && std::max (lag, otherLag) / std::min (lag, otherLag) < 1.0 + semitoneShare;
}

double newPowerShare (const std::vector<double>& power, const std::vector<double>& before) noexcept
{
    // Four sums of each side by side, so that no addition waits on the one before it.
    std::array<double, 4> added {}, total {};
    const auto bins = std::min (power.size(), before.size());
    std::size_t bin = 0;
    for (; bin + 4 <= bins; bin += 4)
        for (std::size_t k = 0; k < 4; ++k)
        {
            added[k] += std::max (0.0, power[bin + k] - before[bin + k]);
            total[k] += power[bin + k];
        }
    for (; bin < bins; ++bin)
    {
        added[0] += std::max (0.0, power[bin] - before[bin]);
        total[0] += power[bin];
    }
    const auto sum = [] (const std::array<double, 4>& sums) { return (sums[0] + sums[1]) + (sums[2] + sums[3]); };
    return sum (total) > 0.0 ? sum (added) / sum (total) : 0.0;
}

double candidateScore (const PeriodCandidate& candidate) noexcept
{
    constexpr double lowestReferenceHz = 60.0;
    return static_cast<double> (candidate.strength) +
           octaveBonus * std::log2 (static_cast<double> (candidate.frequencyHz) / lowestReferenceHz);
}

double PeriodFinder::differenceAt (double lag) const noexcept
{
    // The autocorrelation of a sampled signal is itself band-limited, so between whole lags it is
    // interpolated with a Hann-windowed sinc; the energies of the pairs' first and last samples
    // change smoothly and are interpolated linearly.
    const auto& t = *transform;
    const auto whole = static_cast<int> (std::floor (lag));
    const auto fraction = lag - whole;
    double products = 0.0;
    if (fraction == 0.0)
        products = t.samples[whole];
    else
    {
        // The fine search asks for the same few fractions over and over: their weights are
        // worked out once.
        const auto gridIndex = fraction / refinementStep;
        const auto onGrid = gridIndex == std::floor (gridIndex);
        const auto weights =
            onGrid ? gridWeights()[static_cast<std::size_t> (gridIndex)] : interpolationWeights (fraction);
        for (int k = -interpolationHalfTaps + 1; k <= interpolationHalfTaps; ++k)
        {
            const auto index = whole + k;
            if (index >= 0 && index < t.size / 2)
                products += t.samples[index] * weights[static_cast<std::size_t> (k + interpolationHalfTaps - 1)];
        }
    }
    products /= t.size;

    const auto length = t.length;
    const auto energyBefore = [&] (double samples)
    {
        const auto below = static_cast<std::size_t> (std::floor (samples));
        const auto above = std::min (below + 1, static_cast<std::size_t> (length));
        const auto share = samples - static_cast<double> (below);
        return t.energyBefore[below] + share * (t.energyBefore[above] - t.energyBefore[below]);
    };
    const auto total = t.energyBefore[static_cast<std::size_t> (length)];
    const auto pairs = length - lag;
    return std::max (0.0, energyBefore (pairs) + total - energyBefore (lag) - 2.0 * products) / pairs;
}

std::pair<double, double> PeriodFinder::refinedDip (int lag) const noexcept
{
    // The deepest of a fine grid of lags within a sample either side (a narrow dip's bottom may
    // lie nearer the neighbouring whole lag), then a parabola through it and its neighbours on
    // that grid. The grid is searched coarse to fine, halving the spacing about the deepest point
    // so far: the difference holds no detail finer than two samples apart (the autocorrelation is
    // band-limited), so its bottom within the sample either side is found as the whole grid finds
    // it, from 9 of its 17 points (3 of them whole lags, which need no interpolation).
    constexpr int steps = static_cast<int> (1.0 / refinementStep);
    constexpr int last = 2 * steps;
    std::array<double, last + 1> values {};
    std::array<bool, last + 1> known {};
    const auto valueAt = [&] (int index)
    {
        const auto i = static_cast<std::size_t> (index);
        if (! known[i])
        {
            values[i] = differenceAt (lag + (index - steps) * refinementStep);
            known[i] = true;
        }
        return values[i];
    };
    int deepest = 0;
    for (int index = 0; index <= last; index += steps / 2)
        if (valueAt (index) < valueAt (deepest))
            deepest = index;
    for (int spacing = steps / 4; spacing >= 1; spacing /= 2)
    {
        const auto around = deepest;
        for (const auto index : { around - spacing, around + spacing })
            if (index >= 0 && index <= last && valueAt (index) < valueAt (deepest))
                deepest = index;
    }
    auto offset = (deepest - steps) * refinementStep;
    if (deepest > 0 && deepest < last)
        offset += refinementStep * vertexOffset (valueAt (deepest - 1), valueAt (deepest), valueAt (deepest + 1));
    return { lag + offset, differenceAt (lag + offset) };
}

std::pair<double, double> PeriodFinder::dipBottom (int lag) const noexcept
{
    const auto& d = transform->difference;
    const auto i = static_cast<std::size_t> (lag);
    if (i >= 2 && i + 2 < d.size())
    {
        const auto near = vertexOffset (d[i - 1], d[i], d[i + 1]);
        const auto wide = 2.0 * vertexOffset (d[i - 2], d[i], d[i + 2]);
        if (std::fabs (near - wide) < broadDipAgreement)
        {
            const auto bottom = d[i] - 0.25 * (d[i - 1] - d[i + 1]) * near;
            return { lag + near, std::max (0.0, bottom) };
        }
    }
    return refinedDip (lag);
}

bool PeriodFinder::takes (int length) const noexcept
{
    return transform != nullptr && length > 0 && length <= geometry.frameLength;
}

int PeriodFinder::spectrumBins() const noexcept
{
    return transform != nullptr ? transform->size / 2 + 1 : 0;
}

void PeriodFinder::powerSpectrumOf (const float* frame, int length, std::vector<double>& power)
{
    power.assign (static_cast<std::size_t> (spectrumBins()), 0.0);
    if (takes (length))
        transform->powerSpectrum (frame, length, power.data());
}

PeriodCandidates PeriodFinder::findNewIn (const float* frame, int length, const std::vector<double>& before) noexcept
{
    if (! takes (length) || before.size() != static_cast<std::size_t> (spectrumBins()))
        return {};

    auto& t = *transform;
    std::copy_n (frame, length, t.samples);
    std::fill (t.samples + length, t.samples + t.size, 0.0);
    fftw_execute (t.forward);
    for (std::size_t bin = 0; bin < before.size(); ++bin)
    {
        auto& value = t.spectrum[bin];
        const auto power = value[0] * value[0] + value[1] * value[1];
        const auto kept = power > before[bin] ? std::sqrt ((power - before[bin]) / power) / t.size : 0.0;
        value[0] *= kept;
        value[1] *= kept;
    }
    fftw_execute (t.backward);
    std::copy_n (t.samples, length, t.remainder.begin());
    return find (t.remainder.data(), length);
}

PeriodCandidates PeriodFinder::find (const float* frame, int length) noexcept
{
    return find (frame, length, nullptr);
}

PeriodCandidates PeriodFinder::find (const float* frame, int length, std::vector<double>* power)
{
    PeriodCandidates found;
    if (! takes (length))
        return found;

    auto& t = *transform;
    t.length = length;
    // The lags whose pairs span enough periods of the samples given.
    const auto longestLag = std::min (geometry.longestLag, static_cast<int> (length / minimumPeriodsPerFrame));
    sumSquares (frame, length, t.energyBefore.data());
    const auto total = t.energyBefore[static_cast<std::size_t> (length)];
    if (! (total > 0.0) || ! std::isfinite (total))
        return found;

    if (power != nullptr)
        power->resize (static_cast<std::size_t> (spectrumBins()));
    t.powerSpectrum (frame, length, power != nullptr ? power->data() : nullptr);
    // Now samples[lag] is the frame's autocorrelation at lag, times the transform size.
    fftw_execute (t.backward);
    // At whole lags the autocorrelation is read as it is: the difference per pair from the
    // energies of the pairs' first and last samples and their products.
    const auto lastLag = longestLag + 1;
    const auto scale = 1.0 / t.size;
    if (t.invertedLength != length)
    {
        // Most frames have the same length, so the divisions by the count of pairs are made
        // once for all of them.
        for (std::size_t i = 0; i < t.inversePairs.size() && i < static_cast<std::size_t> (length); ++i)
            t.inversePairs[i] = 1.0 / (length - static_cast<double> (i));
        t.invertedLength = length;
    }
    for (int lag = 0; lag <= lastLag; ++lag)
    {
        const auto i = static_cast<std::size_t> (lag);
        const auto pairs = static_cast<std::size_t> (length - lag);
        const auto sum = t.energyBefore[pairs] + total - t.energyBefore[i] - 2.0 * t.samples[lag] * scale;
        t.difference[i] = std::max (0.0, sum) * t.inversePairs[i];
    }

    // YIN's cumulative-mean normalisation; runningSum[lag] is the sum of the difference over
    // lags 1..lag, which the refined dips are normalised by as well.
    t.runningSum[0] = 0.0;
    for (std::size_t i = 1; i <= static_cast<std::size_t> (lastLag); ++i)
        t.runningSum[i] = t.runningSum[i - 1] + t.difference[i];

    for (int lag = std::max (2, geometry.shortestLag - 1); lag <= longestLag; ++lag)
    {
        const auto i = static_cast<std::size_t> (lag);
        if (! isDipAt (t.difference, t.runningSum, i))
            continue;
        const auto [refinedLag, difference] = dipBottom (lag);
        const auto hz = geometry.sampleRate / refinedLag;
        if (hz < geometry.lowestHz || hz > geometry.highestHz || ! (t.runningSum[i] > 0.0))
            continue;
        const auto depth = difference * refinedLag / t.runningSum[i];
        keepStrongest (found, { static_cast<float> (hz), static_cast<float> (refinedLag),
                                static_cast<float> (std::clamp (1.0 - depth, 0.0, 1.0)) });
    }
    return found;
}
} // namespace corvane::review
