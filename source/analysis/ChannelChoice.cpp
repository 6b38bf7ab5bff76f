#include "analysis/ChannelChoice.h"

namespace corvane
{
namespace
{
    double energyOf (const float* samples, int numSamples) noexcept
    {
        double energy = 0.0;
        for (int i = 0; i < numSamples; ++i)
            energy += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
        return energy;
    }
} // namespace

int chooseAnalysedChannel (const float* const* channels, int numChannels, int numSamples, int previous) noexcept
{
    const auto start = previous >= 0 && previous < numChannels ? previous : 0;
    auto choice = start;
    auto threshold = 2.0 * energyOf (channels[start], numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (channel == start)
            continue;

        const auto energy = energyOf (channels[channel], numSamples);
        if (energy > threshold)
        {
            choice = channel;
            threshold = energy;
        }
    }
    return choice;
}
} // namespace corvane
