#pragma once

#include "analysis/HighestNote.h"

#include <optional>
#include <vector>

namespace corvane
{
/** Finds the fundamental frequency of one frame with the YIN method (de Cheveigné and
    Kawahara, "YIN, a fundamental frequency estimator for speech and music", JASA 2002):
    the difference function over a 1024-sample window, its cumulative-mean-normalised form,
    an absolute threshold of 0.2, a descent to the local minimum and parabolic refinement.

    Only pitches from half a semitone below C2 to half a semitone above the highest note are
    reported: C6 by default, up to C8 by choice (see HighestNote.h). Above C6 the highest
    searched and accepted frequencies both rise by the note's distance from C6, so the search
    keeps the same margin above the accepted range at every choice. Every sum is taken in double
    precision in index order, so the result is a pure function of the frame, the sample rate and
    the highest note. Both working buffers are allocated by the constructor; detect() allocates
    nothing and keeps no state between frames. [analysis thread] */
class PitchDetector final
{
public:
    static constexpr int windowLength = 1024;
    static constexpr int largestLag = 1024;
    static constexpr double lowestSearchedHz = 60.0;
    static constexpr double threshold = 0.2;
    static constexpr double lowestAcceptedHz = 63.544;
    // The highest frequencies searched and accepted with the highest note at C6; the accepted
    // one is C6 widened by half a semitone.
    static constexpr double highestSearchedHz = 1300.0;
    static constexpr double highestAcceptedHz = 1077.1647;

    PitchDetector();

    /** The fundamental of a frame of 2048 samples (oldest first) in Hz, or nothing when the
        frame is too quiet, holds a non-finite sample, has no clear period in the searched
        range (including a dip still falling at the largest lag, whose bottom lies beyond the
        window), or its pitch lies outside the accepted range. A sample rate of 0 or less (before
        the host has given one) finds nothing. The highest note is capped where the sample rate
        cannot carry it (see highestNoteCarried). */
    std::optional<float> detect (const float* frame, double sampleRate, int highestNote = defaultHighestNote) noexcept;

    /** The same, for a caller that has already measured the frame: energy must be
        frameEnergy (frame), which the gate compares. */
    std::optional<float> detectMeasured (const float* frame, double sampleRate, double energy,
                                         int highestNote = defaultHighestNote) noexcept;

    /** The lag range searched at a sample rate; empty (first > last) when nothing can be. */
    struct LagRange
    {
        int first = 0;
        int last = -1;
    };
    static LagRange lagRange (double sampleRate, int highestNote = defaultHighestNote) noexcept;

    /** The highest pitch reported with a highest note, in Hz: the note widened by half a
        semitone. The note is taken as it is; cap it first (highestNoteCarried) for a rate. */
    static double highestAcceptedHzFor (int highestNote) noexcept;

private:
    std::vector<double> samples; // the frame in double precision, zero-padded for the kernel
    std::vector<double> difference;
    std::vector<double> normalisedDifference;

    void normaliseDifference (int maxLag) noexcept;
    double refinedLag (int dip, int maxLag) const noexcept;
};
/** The highest note a sample rate can carry, at most the one asked for: where the detector's
    search would reach above half the sample rate (the shortest period searched would be under
    2 samples), the note is lowered to the highest one whose search stays at or below it; never
    below C6, which keeps its limits at every rate, as it always has. A note outside the choices
    counts as the nearest choice. A rate that is not one (0 or less, not finite) carries only
    C6. Any thread. */
int highestNoteCarried (int highestNote, double sampleRate) noexcept;
} // namespace corvane
