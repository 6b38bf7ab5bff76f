#include "review/TrackPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::review
{
namespace
{
    constexpr int unvoiced = PeriodCandidates::capacity; // the state after the candidates
    constexpr int states = PeriodCandidates::capacity + 1;

    /** What the path needs of one step's states, worked out once: each state's score and each
        candidate's pitch in octaves. */
    struct StepStates
    {
        std::array<double, states> score {};
        std::array<double, PeriodCandidates::capacity> octaves {};
        int count = 0; // the candidates; the states beyond them but the last do not exist

        explicit StepStates (const PeriodCandidates& step) noexcept
            : count (step.count)
        {
            for (int s = 0; s < count; ++s)
            {
                const auto& candidate = step.candidates[static_cast<std::size_t> (s)];
                score[static_cast<std::size_t> (s)] = candidateScore (candidate);
                octaves[static_cast<std::size_t> (s)] = std::log2 (static_cast<double> (candidate.frequencyHz));
            }
            score[unvoiced] = trackPathCosts::unvoicedScore;
        }

        bool exists (int state) const noexcept { return state == unvoiced || state < count; }
    };

    double transitionCost (const StepStates& from, int fromState, const StepStates& to, int toState,
                           double perStep) noexcept
    {
        const auto fromVoiced = fromState != unvoiced;
        const auto toVoiced = toState != unvoiced;
        if (fromVoiced != toVoiced)
            return trackPathCosts::voicingSwitch * perStep;
        if (! fromVoiced)
            return 0.0;
        const auto octaves =
            from.octaves[static_cast<std::size_t> (fromState)] - to.octaves[static_cast<std::size_t> (toState)];
        return trackPathCosts::octaveJump * std::fabs (octaves) * perStep;
    }
} // namespace

std::vector<int> chooseTrackPath (const std::vector<PeriodCandidates>& steps, double secondsPerStep)
{
    std::vector<int> path (steps.size(), -1);
    if (steps.empty())
        return path;

    // The weights are set for steps 10 ms apart; a finer or coarser hop scales them so that a
    // path costs the same per second.
    const auto perStep = secondsPerStep > 0.0 ? 0.01 / secondsPerStep : 1.0;
    constexpr auto impossible = -std::numeric_limits<double>::infinity();

    std::vector<std::int8_t> cameFrom (steps.size() * states, -1);
    std::array<double, states> best {}, next {};
    StepStates before (steps[0]);
    for (int s = 0; s < states; ++s)
        best[static_cast<std::size_t> (s)] =
            before.exists (s) ? before.score[static_cast<std::size_t> (s)] : impossible;

    for (std::size_t t = 1; t < steps.size(); ++t)
    {
        const StepStates now (steps[t]);
        for (int s = 0; s < states; ++s)
        {
            auto& value = next[static_cast<std::size_t> (s)];
            value = impossible;
            if (! now.exists (s))
                continue;
            for (int p = 0; p < states; ++p)
            {
                if (best[static_cast<std::size_t> (p)] == impossible)
                    continue;
                const auto total = best[static_cast<std::size_t> (p)] - transitionCost (before, p, now, s, perStep);
                if (total > value)
                {
                    value = total;
                    cameFrom[t * states + static_cast<std::size_t> (s)] = static_cast<std::int8_t> (p);
                }
            }
            value += now.score[static_cast<std::size_t> (s)];
        }
        best = next;
        before = now;
    }

    auto state = static_cast<int> (std::max_element (best.begin(), best.end()) - best.begin());
    for (auto t = steps.size(); t-- > 0;)
    {
        path[t] = state == unvoiced ? -1 : state;
        if (t > 0)
            state = cameFrom[t * states + static_cast<std::size_t> (state)];
    }
    return path;
}
} // namespace corvane::review
