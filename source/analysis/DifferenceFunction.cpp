// Compiled once per instruction set by Highway's foreach_target, which includes this file
// again for every target; the dispatch table at the end is compiled once.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "analysis/DifferenceFunction.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "analysis/DifferenceFunction.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace corvane
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    // Eight vectors of lags per pass: each lane's sum waits on its own previous addition, so
    // eight independent chains are what keeps the arithmetic ports busy.
    constexpr int vectorsPerPass = 8;

    // The lanes of one vector hold neighbouring lags, and each lane runs its sum one step behind
    // its neighbour: at step s, lane l (of L) holds lag first + L - 1 - l and adds the term for
    // j = s - (L - 1 - l). Then every lane of a vector needs the same later sample,
    // x[s + first], which is one broadcast, and all the vectors share one load of the earlier
    // samples. Loading the later samples for each lag instead would take one unaligned load
    // per vector and step, most of them split across cache lines, and the loads would limit
    // the speed rather than the arithmetic. Each lane still adds its terms in order of j.
    template <class Tag, class Mask>
    HWY_INLINE void addTerms (Tag tag, hn::Vec<Tag> earlier, const double* HWY_RESTRICT later, hn::Vec<Tag>* sum,
                              Mask active)
    {
        const auto lanes = static_cast<int> (hn::Lanes (tag));
        const auto minusOne = hn::Set (tag, -1.0);
        for (int v = 0; v < vectorsPerPass; v += 2)
        {
            // A multiply by -1 is exact, so the fused form rounds exactly as a subtraction
            // does. Alternating the two spreads the subtractions over the adder and the
            // multiplier ports instead of queueing them all on the adders.
            auto even = hn::Sub (earlier, hn::Set (tag, later[v * lanes]));
            auto odd = hn::MulAdd (hn::Set (tag, later[(v + 1) * lanes]), minusOne, earlier);
            if constexpr (! std::is_same_v<Mask, std::nullptr_t>)
            {
                even = hn::IfThenElseZero (active, even);
                odd = hn::IfThenElseZero (active, odd);
            }
            sum[v] = hn::Add (sum[v], hn::Mul (even, even));
            sum[v + 1] = hn::Add (sum[v + 1], hn::Mul (odd, odd));
        }
    }

    void differenceKernel (const double* HWY_RESTRICT x, int window, int maxLag, double* HWY_RESTRICT d)
    {
        // At most eight lanes, whatever the vector length, so the reads past the last sample
        // stay within the padding on every architecture.
        constexpr int maxLanes = 8;
        const hn::CappedTag<double, maxLanes> tag;
        using Vector = hn::Vec<decltype (tag)>;
        static_assert ((vectorsPerPass + 1) * maxLanes <= differencePadding);
        const auto lanes = static_cast<int> (hn::Lanes (tag));
        const auto lagsPerPass = vectorsPerPass * lanes;
        const auto lagging = lanes - 1; // how many steps the first lane runs behind the last
        double sums[vectorsPerPass * maxLanes];

        // The first steps read earlier samples from before x[0]; they come from a copy with
        // zeros in front (and are masked off anyway).
        double head[2 * maxLanes] = {};
        std::copy_n (x, std::min (lanes, window + maxLag + 1), head + lagging);

        for (int first = 0; first <= maxLag; first += lagsPerPass)
        {
            Vector sum[vectorsPerPass];
            for (auto& s : sum)
                s = hn::Zero (tag);

            // Lane l's term at step s is for j = s - lagging + l, which must lie in 0..window - 1.
            const auto activeAt = [&] (int s)
            {
                const auto from = std::max (0, lagging - s);
                const auto to = std::min (lanes, window + lagging - s);
                return hn::AndNot (hn::FirstN (tag, static_cast<size_t> (from)),
                                   hn::FirstN (tag, static_cast<size_t> (std::max (from, to))));
            };

            const auto steps = window + lagging;
            const auto unmaskedFrom = std::min (lagging, steps);
            const auto unmaskedTo = std::max (unmaskedFrom, window);
            for (int s = 0; s < unmaskedFrom; ++s)
                addTerms (tag, hn::LoadU (tag, head + s), x + s + first, sum, activeAt (s));
            for (int s = unmaskedFrom; s < unmaskedTo; ++s)
                addTerms (tag, hn::LoadU (tag, x + s - lagging), x + s + first, sum, nullptr);
            for (int s = unmaskedTo; s < steps; ++s)
                addTerms (tag, hn::LoadU (tag, x + s - lagging), x + s + first, sum, activeAt (s));

            for (int v = 0; v < vectorsPerPass; ++v)
                hn::StoreU (hn::Reverse (tag, sum[v]), tag, sums + v * lanes);
            std::copy_n (sums, std::min (lagsPerPass, maxLag + 1 - first), d + first);
        }
    }
} // namespace HWY_NAMESPACE
} // namespace corvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace corvane
{
HWY_EXPORT (differenceKernel);

void computeDifferenceFunction (const double* x, int window, int maxLag, double* d) noexcept
{
    HWY_DYNAMIC_DISPATCH (differenceKernel) (x, window, maxLag, d);
}

void computeDifferenceFunctionPlainly (const double* x, int window, int maxLag, double* d) noexcept
{
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int j = 0; j < window; ++j)
        {
            const auto delta = x[j] - x[j + lag];
            sum += delta * delta;
        }
        d[lag] = sum;
    }
}
} // namespace corvane
#endif
