#include "melody/MelodyAlignment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::melody
{
namespace
{
    using namespace matchRules;
    constexpr auto never = std::numeric_limits<double>::infinity();

    /** Pairs of a written and a sung note close enough in pitch to vote for a time map, the
        nearer in pitch the heavier. */
    struct Vote
    {
        double writtenSeconds;
        double sungSeconds;
        double weight;
    };

    /** Notes a semitone from the written one vote too, but far less: a take with a wrong note
        or two is still placed by the notes sung right. */
    constexpr double nearlyCents = 150.0;
    constexpr double nearlyWeight = 0.2;

    /** The written notes whose pairs vote: at most this many, spread evenly over the melody,
        so that the vote costs the same for a melody of any length. */
    constexpr std::size_t votingNotes = 200;

    /** Onsets this far from a time map, either way, vote for it. */
    constexpr double voteToleranceSeconds = 0.05;

    std::vector<Vote> votesOf (const std::vector<TimedPitch>& written, const std::vector<TimedPitch>& sung)
    {
        std::vector<Vote> votes;
        const auto step = std::max<std::size_t> (1, (written.size() + votingNotes - 1) / votingNotes);
        for (std::size_t i = 0; i < written.size(); i += step)
            for (const auto& s : sung)
            {
                const auto apart = std::fabs (s.cents - written[i].cents);
                if (apart <= nearlyCents)
                    votes.push_back (
                        { written[i].startSeconds, s.startSeconds, apart <= sameNoteCents ? 1.0 : nearlyWeight });
            }
        return votes;
    }

    struct Placed
    {
        double score = -1.0;
        TimeMap map;
    };

    /** The shift that most votes agree on at one tempo: the weightiest window of shifts
        2 * voteToleranceSeconds wide. */
    Placed bestShiftAt (double tempo, const std::vector<Vote>& votes, std::vector<std::pair<double, double>>& scratch)
    {
        scratch.clear();
        for (const auto& v : votes)
            scratch.emplace_back (v.sungSeconds - tempo * v.writtenSeconds, v.weight);
        std::sort (scratch.begin(), scratch.end());
        Placed best;
        double sum = 0.0, weighted = 0.0;
        for (std::size_t first = 0, last = 0; last < scratch.size(); ++last)
        {
            sum += scratch[last].second;
            weighted += scratch[last].first * scratch[last].second;
            while (scratch[last].first - scratch[first].first > 2.0 * voteToleranceSeconds)
            {
                sum -= scratch[first].second;
                weighted -= scratch[first].first * scratch[first].second;
                ++first;
            }
            if (sum > best.score)
                best = { sum, { weighted / sum, tempo } };
        }
        return best;
    }

    /** How many votes a given shift has at one tempo. */
    Placed scoreOfShift (double shift, double tempo, const std::vector<Vote>& votes)
    {
        double sum = 0.0;
        for (const auto& v : votes)
            if (std::fabs (v.sungSeconds - (shift + tempo * v.writtenSeconds)) <= voteToleranceSeconds)
                sum += v.weight;
        return { sum, { shift, tempo } };
    }

    /** A tempo near the written one wins a tie: a take sung as written needs no other. */
    bool better (const Placed& a, const Placed& b)
    {
        constexpr double tieWeight = 1e-3;
        return a.score - tieWeight * std::fabs (a.map.tempo - 1.0) >
               b.score - tieWeight * std::fabs (b.map.tempo - 1.0);
    }

    TimeMap votedTimeMap (const std::vector<TimedPitch>& written, const std::vector<TimedPitch>& sung,
                          std::optional<double> givenShift)
    {
        const auto votes = votesOf (written, sung);
        std::vector<std::pair<double, double>> scratch;
        const auto at = [&] (double tempo)
        { return givenShift ? scoreOfShift (*givenShift, tempo, votes) : bestShiftAt (tempo, votes, scratch); };

        // Coarse steps over every tempo allowed, then fine ones around the best.
        constexpr double coarseStep = 0.01, fineStep = 0.0005;
        Placed best = at (1.0);
        for (auto tempo = fastestTempo; tempo <= slowestTempo + 1e-9; tempo += coarseStep)
            if (const auto placed = at (tempo); better (placed, best))
                best = placed;
        const auto around = best.map.tempo;
        for (auto tempo = around - coarseStep; tempo <= around + coarseStep + 1e-9; tempo += fineStep)
            if (const auto placed = at (std::clamp (tempo, fastestTempo, slowestTempo)); better (placed, best))
                best = placed;
        if (best.score <= 0.0)
            return { givenShift.value_or (sung.empty() || written.empty()
                                              ? 0.0
                                              : sung.front().startSeconds - written.front().startSeconds),
                     1.0 };
        return best.map;
    }

    double pitchCost (double centsApart) noexcept
    {
        const auto apart = std::fabs (centsApart);
        if (apart <= sameNoteCents)
            return 0.0;
        if (apart > farthestCents)
            return never;
        return (apart - sameNoteCents) * pitchCostPerCent;
    }

    /** The columns of one row of the matching's table: the sung notes consumed, first..last. */
    struct Band
    {
        int first = 0;
        int last = 0;
    };

    enum class Move : std::uint8_t
    {
        match,
        missed,
        extra
    };

    /** The matching of least cost, with each written note's sung note looked for within
        searchSeconds of where it is expected. */
    std::vector<int> matchWithin (const std::vector<TimedPitch>& written, const std::vector<TimedPitch>& sung,
                                  const std::vector<double>& expected, double searchSeconds)
    {
        const auto rows = static_cast<int> (written.size());
        const auto columns = static_cast<int> (sung.size());
        const auto firstAfter = [&] (double seconds)
        {
            return static_cast<int> (std::lower_bound (sung.begin(), sung.end(), seconds,
                                                       [] (const auto& s, double t) { return s.startSeconds < t; }) -
                                     sung.begin());
        };

        // Row i has matched the first i written notes. Its band reaches the columns where its
        // note's candidates lie, never back past the band above it, so every cell is reached.
        std::vector<Band> bands (static_cast<std::size_t> (rows) + 1);
        bands[0] = { 0, rows > 0 ? std::min (columns, firstAfter (expected[0] + searchSeconds)) : columns };
        for (int i = 1; i <= rows; ++i)
        {
            const auto& above = bands[static_cast<std::size_t> (i - 1)];
            const auto t = expected[static_cast<std::size_t> (i - 1)];
            Band band;
            band.last = std::max (above.last, std::min (columns, firstAfter (t + searchSeconds)));
            band.first = std::min (std::max (above.first, firstAfter (t - searchSeconds)), above.last);
            bands[static_cast<std::size_t> (i)] = band;
        }
        bands.back().last = columns;

        std::vector<std::size_t> offsets (bands.size() + 1, 0);
        for (std::size_t i = 0; i < bands.size(); ++i)
            offsets[i + 1] = offsets[i] + static_cast<std::size_t> (bands[i].last - bands[i].first + 1);
        std::vector<double> cost (offsets.back(), never);
        std::vector<Move> moves (offsets.back(), Move::extra);
        const auto cell = [&] (int i, int c) -> std::ptrdiff_t
        {
            const auto& band = bands[static_cast<std::size_t> (i)];
            if (c < band.first || c > band.last)
                return -1;
            return static_cast<std::ptrdiff_t> (offsets[static_cast<std::size_t> (i)] +
                                                static_cast<std::size_t> (c - band.first));
        };

        for (int c = bands[0].first; c <= bands[0].last; ++c)
            cost[static_cast<std::size_t> (cell (0, c))] = c * extraCost;
        for (int i = 1; i <= rows; ++i)
        {
            const auto& note = written[static_cast<std::size_t> (i - 1)];
            const auto t = expected[static_cast<std::size_t> (i - 1)];
            for (int c = bands[static_cast<std::size_t> (i)].first; c <= bands[static_cast<std::size_t> (i)].last; ++c)
            {
                auto best = never;
                auto move = Move::extra;
                if (const auto up = cell (i - 1, c); up >= 0)
                {
                    best = cost[static_cast<std::size_t> (up)] + missedCost;
                    move = Move::missed;
                }
                if (const auto diagonal = c > 0 ? cell (i - 1, c - 1) : -1; diagonal >= 0)
                {
                    const auto& s = sung[static_cast<std::size_t> (c - 1)];
                    const auto late = std::fabs (s.startSeconds - t);
                    if (late <= searchSeconds)
                    {
                        const auto total = cost[static_cast<std::size_t> (diagonal)] +
                                           pitchCost (s.cents - note.cents) + timingCostPerSecond * late;
                        if (total < best)
                        {
                            best = total;
                            move = Move::match;
                        }
                    }
                }
                if (const auto left = cell (i, c - 1); left >= 0)
                {
                    const auto total = cost[static_cast<std::size_t> (left)] + extraCost;
                    if (total < best)
                    {
                        best = total;
                        move = Move::extra;
                    }
                }
                const auto here = static_cast<std::size_t> (cell (i, c));
                cost[here] = best;
                moves[here] = move;
            }
        }

        std::vector<int> sungFor (written.size(), -1);
        for (int i = rows, c = columns; i > 0 || c > 0;)
        {
            const auto move = i == 0 ? Move::extra : moves[static_cast<std::size_t> (cell (i, c))];
            if (move == Move::match)
                sungFor[static_cast<std::size_t> (i - 1)] = c - 1;
            if (move != Move::extra)
                --i;
            if (move != Move::missed)
                --c;
        }
        return sungFor;
    }

    /** The matched pairs in pitch, as (written time, sung time). */
    std::vector<std::pair<double, double>> matchedOnsets (const std::vector<TimedPitch>& written,
                                                          const std::vector<TimedPitch>& sung,
                                                          const std::vector<int>& sungFor)
    {
        std::vector<std::pair<double, double>> onsets;
        for (std::size_t i = 0; i < written.size(); ++i)
            if (const auto j = sungFor[i]; j >= 0)
                if (const auto& s = sung[static_cast<std::size_t> (j)];
                    std::fabs (s.cents - written[i].cents) <= sameNoteCents)
                    onsets.emplace_back (written[i].startSeconds, s.startSeconds);
        return onsets;
    }

    /** The least-squares time map through matched onsets, refitted without those far from it;
        with the shift given, only the tempo is fitted. */
    TimeMap fittedTimeMap (std::vector<std::pair<double, double>> onsets, TimeMap start,
                           std::optional<double> givenShift)
    {
        auto map = start;
        for (int round = 0; round < 3 && ! onsets.empty(); ++round)
        {
            double sw = 0.0, ss = 0.0, sww = 0.0, sws = 0.0;
            for (const auto& [w, s] : onsets)
            {
                sw += w;
                ss += s;
                sww += w * w;
                sws += w * s;
            }
            const auto n = static_cast<double> (onsets.size());
            if (givenShift)
            {
                map.shiftSeconds = *givenShift;
                if (sww > 0.0)
                    map.tempo = (sws - *givenShift * sw) / sww;
            }
            else
            {
                const auto spread = sww - sw * sw / n;
                if (onsets.size() >= 2 && spread > 1e-9)
                    map.tempo = (sws - sw * ss / n) / spread;
                map.tempo = std::clamp (map.tempo, fastestTempo, slowestTempo);
                map.shiftSeconds = (ss - map.tempo * sw) / n;
            }
            map.tempo = std::clamp (map.tempo, fastestTempo, slowestTempo);
            const auto kept = std::remove_if (
                onsets.begin(), onsets.end(),
                [&] (const auto& o) { return std::fabs (o.second - map.sungAt (o.first)) > fitOutlierSeconds; });
            if (kept == onsets.end())
                break;
            onsets.erase (kept, onsets.end());
        }
        return map;
    }

    /** Where each written note is expected in the take: on the time map, moved by the take's
        drift from it, read as the median drift of the matched notes around it. */
    std::vector<double> expectedOnsets (const std::vector<TimedPitch>& written, const std::vector<TimedPitch>& sung,
                                        const std::vector<int>& sungFor, const TimeMap& map)
    {
        std::vector<std::optional<double>> drift (written.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            if (const auto j = sungFor[i]; j >= 0)
                drift[i] = sung[static_cast<std::size_t> (j)].startSeconds - map.sungAt (written[i].startSeconds);

        std::vector<double> expected (written.size());
        std::vector<double> around;
        for (std::size_t i = 0; i < written.size(); ++i)
        {
            around.clear();
            const auto from =
                i >= static_cast<std::size_t> (driftReach) ? i - static_cast<std::size_t> (driftReach) : 0;
            const auto to = std::min (written.size(), i + static_cast<std::size_t> (driftReach) + 1);
            for (auto k = from; k < to; ++k)
                if (drift[k])
                    around.push_back (*drift[k]);
            auto median = 0.0;
            if (! around.empty())
            {
                std::nth_element (around.begin(), around.begin() + static_cast<std::ptrdiff_t> (around.size() / 2),
                                  around.end());
                median = around[around.size() / 2];
            }
            expected[i] = map.sungAt (written[i].startSeconds) + median;
        }
        return expected;
    }
} // namespace

Alignment alignToMelody (const std::vector<TimedPitch>& written, const std::vector<TimedPitch>& sung,
                         std::optional<double> givenShiftSeconds)
{
    Alignment result;
    result.sungFor.assign (written.size(), -1);
    if (written.empty())
        return result;

    result.map = votedTimeMap (written, sung, givenShiftSeconds);
    if (sung.empty())
        return result;

    std::vector<double> expected (written.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        expected[i] = result.map.sungAt (written[i].startSeconds);
    result.sungFor = matchWithin (written, sung, expected, firstSearchSeconds);

    constexpr int laterPasses = 2;
    for (int pass = 0; pass < laterPasses; ++pass)
    {
        result.map = fittedTimeMap (matchedOnsets (written, sung, result.sungFor), result.map, givenShiftSeconds);
        result.sungFor =
            matchWithin (written, sung, expectedOnsets (written, sung, result.sungFor, result.map), laterSearchSeconds);
    }
    result.map = fittedTimeMap (matchedOnsets (written, sung, result.sungFor), result.map, givenShiftSeconds);
    return result;
}
} // namespace corvane::melody
