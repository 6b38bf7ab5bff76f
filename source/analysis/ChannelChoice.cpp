#include "analysis/ChannelChoice.h"

#include "analysis/BlockEnergy.h"

#include <array>
#include <optional>

namespace corvane
{
namespace
{
    // The rule compares energies summed in sample order. Such a sum is one long chain of
    // dependent additions, slow on the audio thread, so the energies are first summed in any
    // order (independent chains, in SIMD lanes). For sums of non-negative terms any two
    // summation orders lie within a tiny relative distance of the exact sum, so a comparison
    // that clears that distance decides exactly as the sample-order sums would; only a near tie
    // falls back to summing in order.
    constexpr int maximumFastChannels = 32;

    double square (float sample) noexcept
    {
        return static_cast<double> (sample) * static_cast<double> (sample);
    }

    double energyInOrder (const float* samples, int numSamples) noexcept
    {
        double energy = 0.0;
        for (int i = 0; i < numSamples; ++i)
            energy += square (samples[i]);
        return energy;
    }

    /** The rule, with energies and a comparison that may decline to decide (nothing). */
    template <typename EnergyOf, typename IsGreater>
    std::optional<int> choose (int numChannels, int previous, EnergyOf&& energyOf, IsGreater&& isGreater) noexcept
    {
        const auto start = previous >= 0 && previous < numChannels ? previous : 0;
        auto choice = start;
        auto threshold = 2.0 * energyOf (start);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (channel == start)
                continue;

            const auto energy = energyOf (channel);
            const auto greater = isGreater (energy, threshold);
            if (! greater.has_value())
                return std::nullopt;
            if (*greater)
            {
                choice = channel;
                threshold = energy;
            }
        }
        return choice;
    }
} // namespace

int chooseAnalysedChannel (const float* const* channels, int numChannels, int numSamples, int previous) noexcept
{
    if (numChannels <= maximumFastChannels)
    {
        std::array<double, maximumFastChannels> energies; // only the first numChannels are used
        for (int c = 0; c < numChannels; ++c)
            energies[static_cast<size_t> (c)] = blockEnergyInAnyOrder (channels[c], numSamples);

        // Both summation orders lie within n * 2^-53 (relative) of the exact sum; this is
        // eight times wider.
        const auto margin = static_cast<double> (numSamples + 1) * 0x1p-50;
        const auto clearly = [margin] (double energy, double threshold) -> std::optional<bool>
        {
            if (energy > threshold * (1.0 + margin))
                return true;
            if (energy < threshold * (1.0 - margin))
                return false;
            if (energy == 0.0 && threshold == 0.0)
                return false; // silence against silence is exact in any order
            return std::nullopt;
        };

        if (const auto choice = choose (
                numChannels, previous, [&] (int c) { return energies[static_cast<size_t> (c)]; }, clearly))
            return *choice;
    }

    const auto exactly = [] (double energy, double threshold) -> std::optional<bool> { return energy > threshold; };
    return *choose (
        numChannels, previous, [&] (int c) { return energyInOrder (channels[c], numSamples); }, exactly);
}
} // namespace corvane
