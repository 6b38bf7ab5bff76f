// Compiled once per instruction set by Highway's foreach_target, which includes this file
// again for every target; the dispatch table at the end is compiled once.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "analysis/DifferenceFunction.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "analysis/DifferenceFunction.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace corvane
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    // Eight vectors of lags per pass: each lane's sum waits on its own previous addition, so
    // eight independent chains are what keeps both arithmetic ports busy.
    constexpr int vectorsPerPass = 8;

    void differenceKernel (const double* HWY_RESTRICT x, int window, int maxLag, double* HWY_RESTRICT d)
    {
        const hn::ScalableTag<double> tag;
        using Vector = hn::Vec<decltype (tag)>;
        const auto lanes = static_cast<int> (hn::Lanes (tag));
        const auto lagsPerPass = vectorsPerPass * lanes;
        double sums[vectorsPerPass * HWY_MAX_BYTES / sizeof (double)];

        for (int first = 0; first <= maxLag; first += lagsPerPass)
        {
            Vector sum[vectorsPerPass];
            for (auto& s : sum)
                s = hn::Zero (tag);

            for (int j = 0; j < window; ++j)
            {
                const auto here = hn::Set (tag, x[j]);
                const auto* later = x + j + first;
                for (int v = 0; v < vectorsPerPass; ++v)
                {
                    const auto delta = hn::Sub (here, hn::LoadU (tag, later + v * lanes));
                    sum[v] = hn::Add (sum[v], hn::Mul (delta, delta));
                }
            }

            for (int v = 0; v < vectorsPerPass; ++v)
                hn::StoreU (sum[v], tag, sums + v * lanes);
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
