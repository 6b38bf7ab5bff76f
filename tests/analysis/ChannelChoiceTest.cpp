#include "analysis/ChannelChoice.h"

#include "analysis/BlockEnergy.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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
        { { 100, 200 }, 0, 0 }, // exactly twice keeps the previous channel
        { { 100, 201 }, 0, 1 }, // just over twice switches
        { { 0, 50 }, 0, 1 },    // twice nothing is nothing: a silent left loses at once
        { { 0, 0 }, 0, 0 },
        { { 100, 300, 250 }, 0, 1 }, // the loudest of those above the threshold
        { { 100, 250, 300 }, 0, 2 },
        { { 100, 300, 300 }, 0, 1 }, // equals: the lowest index
        { { 201, 100 }, 1, 0 },      // switching back also needs twice the energy
        { { 200, 100 }, 1, 1 },
        { { 150, 100 }, 1, 1 },
        { { 400, 100, 450 }, 1, 2 }, // the threshold rises with each switch
        { { 100, 450, 400 }, 0, 1 }, // above the first threshold but below the new one
        { { 7 }, 0, 0 },             // mono
        { { 7 }, 1, 0 },             // a previous channel the bus no longer has counts as 0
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

// The quick energies must never decide differently from energies summed in sample order, also
// for energies that tie, nearly tie or differ in their last bits.
TEST (ChannelChoice, DecidesExactlyAsSampleOrderSumsWould)
{
    const auto inOrder = [] (const std::vector<float>& x)
    {
        double e = 0.0;
        for (const auto s : x)
            e += static_cast<double> (s) * static_cast<double> (s);
        return e;
    };
    const auto reference = [&] (const std::vector<std::vector<float>>& channels, int previous)
    {
        const auto n = static_cast<int> (channels.size());
        const auto start = previous >= 0 && previous < n ? previous : 0;
        auto choice = start;
        auto threshold = 2.0 * inOrder (channels[static_cast<size_t> (start)]);
        for (int c = 0; c < n; ++c)
        {
            if (c == start)
                continue;
            const auto e = inOrder (channels[static_cast<size_t> (c)]);
            if (e > threshold)
            {
                choice = c;
                threshold = e;
            }
        }
        return choice;
    };

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    int nearTies = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        const auto numChannels = 1 + trial % 4;
        const auto length = 1 + (trial * 37) % 700;
        std::vector<std::vector<float>> channels (static_cast<size_t> (numChannels),
                                                  std::vector<float> (static_cast<size_t> (length)));
        for (auto& channel : channels)
            for (auto& s : channel)
                s = noise (random);

        // Make near ties: a channel that is the first scaled by sqrt(2) (twice the energy, up to
        // rounding) or a reordering of it (the same energy summed in another order).
        if (numChannels > 1 && trial % 3 == 0)
        {
            for (size_t i = 0; i < channels[1].size(); ++i)
                channels[1][i] = channels[0][i] * 1.41421356f;
            ++nearTies;
        }
        if (numChannels > 2 && trial % 5 == 0)
            channels[2].assign (channels[1].rbegin(), channels[1].rend());

        std::vector<const float*> pointers;
        for (const auto& channel : channels)
            pointers.push_back (channel.data());
        for (int previous = -1; previous <= numChannels; ++previous)
            ASSERT_EQ (corvane::chooseAnalysedChannel (pointers.data(), numChannels, length, previous),
                       reference (channels, previous))
                << "trial " << trial << ", previous " << previous;
    }
    EXPECT_GT (nearTies, 500);
}

// The block energy may sum in any order, but it must take every sample exactly once. Squares of
// small dyadic values add up exactly in any order, so the sum must match to the bit; for every
// length around the vector and step sizes, on every instruction set compiled in.
TEST (ChannelChoice, BlockEnergyTakesEverySampleOnceOnEveryTarget)
{
    std::mt19937 random (17);
    std::uniform_int_distribution<int> pick (-4, 4);
    std::vector<float> samples (4100);
    for (auto& s : samples)
        s = static_cast<float> (pick (random)) * 0.25f;

    std::vector<int> lengths { 511, 512, 513, 4095, 4096 };
    for (int n = 0; n <= 130; ++n)
        lengths.push_back (n);

    for (const auto target : hwy::SupportedAndGeneratedTargets())
    {
        hwy::SetSupportedTargetsForTest (target);
        for (const auto offset : { 0, 1, 3 }) // unaligned starts too
        {
            for (const auto n : lengths)
            {
                double inOrder = 0.0;
                for (int i = 0; i < n; ++i)
                    inOrder += static_cast<double> (samples[static_cast<size_t> (offset + i)]) *
                               samples[static_cast<size_t> (offset + i)];
                ASSERT_EQ (corvane::blockEnergyInAnyOrder (samples.data() + offset, n), inOrder)
                    << hwy::TargetName (target) << ", " << n << " samples from " << offset;
            }
        }
    }
    hwy::SetSupportedTargetsForTest (0);
}
