#pragma once

namespace corvane
{
/** Picks the one channel of a bus that the analysis hears: the loudest of those with more
    than twice the energy of the channel heard before (the lowest index among equals), or the
    previous channel when none is. The 2x margin keeps the choice from flapping between
    channels of similar level. A previous index that is not valid for the bus counts as 0.
    Energies are sums of squares in double precision, in sample order. numChannels >= 1. */
int chooseAnalysedChannel (const float* const* channels, int numChannels, int numSamples, int previous) noexcept;
} // namespace corvane
