// Compiled once per instruction set by Highway's foreach_target, which includes this file
// again for every target; the dispatch table at the end is compiled once.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "analysis/BlockEnergy.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "analysis/BlockEnergy.h"

HWY_BEFORE_NAMESPACE();
namespace corvane
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    // Four vectors of partial sums hide the latency of the additions.
    constexpr int vectorsPerStep = 4;

    double blockEnergyKernel (const float* HWY_RESTRICT samples, int numSamples)
    {
        const hn::ScalableTag<double> tag;
        const hn::Rebind<float, decltype (tag)> floats; // half as wide: one float per double lane
        const auto lanes = static_cast<int> (hn::Lanes (tag));
        const auto samplesPerStep = vectorsPerStep * lanes;

        hn::Vec<decltype (tag)> partial[vectorsPerStep];
        for (auto& p : partial)
            p = hn::Zero (tag);

        int i = 0;
        for (; i + samplesPerStep <= numSamples; i += samplesPerStep)
        {
            for (int v = 0; v < vectorsPerStep; ++v)
            {
                const auto wide = hn::PromoteTo (tag, hn::LoadU (floats, samples + i + v * lanes));
                partial[v] = hn::Add (partial[v], hn::Mul (wide, wide));
            }
        }

        auto energy = hn::GetLane (
            hn::SumOfLanes (tag, hn::Add (hn::Add (partial[0], partial[1]), hn::Add (partial[2], partial[3]))));
        for (; i < numSamples; ++i)
        {
            const auto wide = static_cast<double> (samples[i]);
            energy += wide * wide;
        }
        return energy;
    }
} // namespace HWY_NAMESPACE
} // namespace corvane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace corvane
{
HWY_EXPORT (blockEnergyKernel);

double blockEnergyInAnyOrder (const float* samples, int numSamples) noexcept
{
    return HWY_DYNAMIC_DISPATCH (blockEnergyKernel) (samples, numSamples);
}
} // namespace corvane
#endif
