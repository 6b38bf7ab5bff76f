#pragma once

#include "review/PeriodCandidates.h"

#include <vector>

namespace corvane::review
{
/** Chooses each step's period among its candidates, or none, as the path through time that is
    best overall: strong dips, few unlikely jumps, few switches between pitch and no pitch (the
    path finder of Boersma, "Accurate short-term analysis of the fundamental frequency and the
    harmonics-to-noise ratio of a sampled sound", IFA Proceedings 17, 1993, over the YIN
    candidates). A lone step whose strongest dip lies an octave away, as a weak fundamental or
    a burst of noise makes it, stays on the path of its neighbours.
    Returns, per step, the index of the chosen candidate or -1 for no pitch. */
std::vector<int> chooseTrackPath (const std::vector<PeriodCandidates>& steps, double secondsPerStep);

/** The weights of the path, in units of a dip's strength. */
namespace trackPathCosts
{
    /** The score of having no pitch: a step whose best dip is weaker than this is unvoiced
        unless its neighbours pull it along. */
    inline constexpr double unvoicedScore = 0.45;

    /** The cost of a jump of one octave between steps 10 ms apart, in proportion to its size. */
    inline constexpr double octaveJump = 0.35;

    /** The cost of a switch between pitch and no pitch, for steps 10 ms apart. */
    inline constexpr double voicingSwitch = 0.14;
} // namespace trackPathCosts
} // namespace corvane::review
