#pragma once

#include "review/TrackGeometry.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::review
{
/** One period a frame may have: a dip of its normalised difference function. */
struct PeriodCandidate
{
    float frequencyHz = 0.0f;
    float lag = 0.0f;      // the dip's lag in samples, refined between samples
    float strength = 0.0f; // 1 minus the normalised difference at the dip: 1 is perfectly periodic
};

/** Added to a candidate's strength per octave above the lowest note heard: a period and its
    multiples are equally periodic, and the shortest is the pitch. Small, since noise fills the
    difference at every lag alike: a weak fundamental in a noisy room is then only about 0.02
    more periodic than half its period, and it is still the pitch. */
inline constexpr double octaveBonus = 0.015;

/** How likely a candidate is the frame's pitch: its strength, a little more the higher it is. */
double candidateScore (const PeriodCandidate& candidate) noexcept;

/** The periods one frame may have, the likeliest first (by candidateScore). */
struct PeriodCandidates
{
    static constexpr int capacity = 8;
    std::array<PeriodCandidate, capacity> candidates {};
    int count = 0;
};

/** Raises each of `found`'s candidates to the strength that `heardAgain`, the candidates of the
    same frame with a ringing sound taken out of it, gives the same period, where that is the
    greater, adds the periods `heardAgain` has and `found` lacks where they score above its
    weakest, and orders them again. Where a ringing period was cancelled, periods near a whole
    multiple of it are left as they were: what is left of the ringing sound after its
    cancellation is still periodic there, and a new note of that period was cancelled with it. A
    ringingLag of 0 leaves none, for a frame with nothing of the ringing sound left in it. */
void strengthenWith (PeriodCandidates& found, const PeriodCandidates& heardAgain, double ringingLag) noexcept;

/** Whether one period lies within a semitone of a whole multiple of the other, itself included:
    a note that is the other's, or one of its partials. */
bool periodsRelated (double lag, double otherLag) noexcept;

/** Whether two periods lie within a semitone of each other. */
bool sameNote (double lag, double otherLag) noexcept;

/** The share of a frame's power (a power spectrum) that it holds beyond another's, bin by bin. */
double newPowerShare (const std::vector<double>& power, const std::vector<double>& before) noexcept;

/** Finds the candidate periods of one frame with the difference function of the YIN method (de
    Cheveigné and Kawahara, JASA 2002), computed exactly through the frame's autocorrelation by
    FFT. Every pair of samples of the frame a lag apart takes part, so each lag's sum is centred
    on the frame's centre, and each sum is divided by its count of pairs. The cumulative-mean
    normalisation then gives every local minimum within the searched lags a strength; the
    strongest few are kept, since the strongest dip is not always the period (a weak fundamental
    makes the half period almost as periodic; a tone of many harmonics, its double).
    All buffers are allocated by the constructor. [one thread at a time] */
class PeriodFinder final
{
public:
    explicit PeriodFinder (const TrackGeometry& geometry);
    ~PeriodFinder();
    PeriodFinder (const PeriodFinder&) = delete;
    PeriodFinder& operator= (const PeriodFinder&) = delete;

    /** The candidates of a frame of `length` samples (at most geometry.frameLength), oldest
        first: periods up to the longest searched that the frame holds 2.5 times. */
    PeriodCandidates find (const float* frame, int length) noexcept;

    /** The same, also giving the frame's power spectrum as powerSpectrumOf does, for nothing
        more than a copy. */
    PeriodCandidates find (const float* frame, int length, std::vector<double>* power);

    /** The size of a power spectrum as powerSpectrumOf gives it. */
    int spectrumBins() const noexcept;

    /** The power spectrum of a frame of `length` samples, for findNewIn: `power` is resized to
        spectrumBins() (which allocates once). */
    void powerSpectrumOf (const float* frame, int length, std::vector<double>& power);

    /** The candidates of what a frame holds beyond a sound heard before it: each bin of the
        frame's spectrum keeps its phase and the power it holds beyond `before` (the
        powerSpectrumOf a frame as long), the spectral subtraction of Boll (IEEE ASSP 1979) in
        power, and the frame that is left is searched as find() searches one. A note that begins
        over the ring of others keeps the partials it adds; the ringing partials are gone,
        however many periods they share with it. */
    PeriodCandidates findNewIn (const float* frame, int length, const std::vector<double>& before) noexcept;

private:
    struct Transform;

    bool takes (int length) const noexcept;

    /** The difference per pair at any lag, between whole lags too. */
    double differenceAt (double lag) const noexcept;

    /** The bottom of the dip around a whole lag: its lag and difference per pair. */
    std::pair<double, double> dipBottom (int lag) const noexcept;

    /** The same, sought on a fine grid of lags: for a dip too narrow for a parabola. */
    std::pair<double, double> refinedDip (int lag) const noexcept;

    TrackGeometry geometry;
    std::unique_ptr<Transform> transform;
};
} // namespace corvane::review
