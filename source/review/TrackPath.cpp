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

    double scoreOf (const PeriodCandidates& step, int state) noexcept
    {
        if (state == unvoiced)
            return trackPathCosts::unvoicedScore;
        return candidateScore (step.candidates[static_cast<std::size_t> (state)]);
    }

    double transitionCost (const PeriodCandidates& from, int fromState, const PeriodCandidates& to, int toState,
                           double perStep) noexcept
    {
        const auto fromVoiced = fromState != unvoiced;
        const auto toVoiced = toState != unvoiced;
        if (fromVoiced != toVoiced)
            return trackPathCosts::voicingSwitch * perStep;
        if (! fromVoiced)
            return 0.0;
        const auto ratio = from.candidates[static_cast<std::size_t> (fromState)].frequencyHz /
                           to.candidates[static_cast<std::size_t> (toState)].frequencyHz;
        return trackPathCosts::octaveJump * std::fabs (std::log2 (static_cast<double> (ratio))) * perStep;
    }

    bool exists (const PeriodCandidates& step, int state) noexcept
    {
        return state == unvoiced || state < step.count;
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
    for (int s = 0; s < states; ++s)
        best[static_cast<std::size_t> (s)] = exists (steps[0], s) ? scoreOf (steps[0], s) : impossible;

    for (std::size_t t = 1; t < steps.size(); ++t)
    {
        for (int s = 0; s < states; ++s)
        {
            auto& value = next[static_cast<std::size_t> (s)];
            value = impossible;
            if (! exists (steps[t], s))
                continue;
            for (int p = 0; p < states; ++p)
            {
                if (best[static_cast<std::size_t> (p)] == impossible)
                    continue;
                const auto total =
                    best[static_cast<std::size_t> (p)] - transitionCost (steps[t - 1], p, steps[t], s, perStep);
                if (total > value)
                {
                    value = total;
                    cameFrom[t * states + static_cast<std::size_t> (s)] = static_cast<std::int8_t> (p);
                }
            }
            value += scoreOf (steps[t], s);
        }
        best = next;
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
