#include "analysis/ChannelChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** A block whose channels have the given energies (sums of squares), each made of that many
    full-scale samples so that the energies are exact. */
struct Block
{
    static constexpr int length = 1000;
    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;

    explicit Block (const std::vector<int>& energies)
    {
        for (const auto energy : energies)
        {
            std::vector<float> channel (length, 0.0f);
            for (int i = 0; i < energy; ++i)
                channel[static_cast<size_t> (i * 2 % length)] = (i % 2 == 0) ? 1.0f : -1.0f;
            samples.push_back (std::move (channel));
        }
        for (const auto& channel : samples)
            pointers.push_back (channel.data());
    }

    int choose (int previous) const
    {
        return corvane::chooseAnalysedChannel (pointers.data(), static_cast<int> (pointers.size()), length, previous);
    }
};
} // namespace

TEST (ChannelChoice, TwiceTheEnergyOfThePreviousChannelIsNeededToSwitch)
{
    struct Case
    {
        std::vector<int> energies;
        int previous;
        int expected;
    };
    const Case cases[] = {
        { { 100, 200 }, 0, 0 },           // exactly twice keeps the previous channel
        { { 100, 201 }, 0, 1 },           // just over twice switches
        { { 0, 50 }, 0, 1 },              // twice nothing is nothing: a silent left loses at once
        { { 0, 0 }, 0, 0 },
        { { 100, 300, 250 }, 0, 1 },      // the loudest of those above the threshold
        { { 100, 250, 300 }, 0, 2 },
        { { 100, 300, 300 }, 0, 1 },      // equals: the lowest index
        { { 201, 100 }, 1, 0 },           // switching back also needs twice the energy
        { { 200, 100 }, 1, 1 },
        { { 150, 100 }, 1, 1 },
        { { 400, 100, 450 }, 1, 2 },      // the threshold rises with each switch
        { { 100, 450, 400 }, 0, 1 },      // above the first threshold but below the new one
        { { 7 }, 0, 0 },                  // mono
        { { 7 }, 1, 0 },                  // a previous channel the bus no longer has counts as 0
        { { 100, 300 }, 5, 1 },
        { { 100, 300 }, -1, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Block (c.energies).choose (c.previous), c.expected)
            << c.energies.size() << " channels, previous " << c.previous;
}

TEST (ChannelChoice, EnergyIsMeasuredOverTheWholeBlock)
{
    // Channel 1 is quiet except for one loud sample at the end of the block.
    std::vector<float> left (64, 0.1f);
    std::vector<float> right (64, 0.0f);
    right.back() = 1.0f; // energy 1 against 64 * 0.01 = 0.64: more than 0.64 but not twice
    const float* channels[] = { left.data(), right.data() };
    EXPECT_EQ (corvane::chooseAnalysedChannel (channels, 2, 64, 0), 0);

    right[0] = 1.0f; // now 2.0 > 1.28
    EXPECT_EQ (corvane::chooseAnalysedChannel (channels, 2, 64, 0), 1);
}
