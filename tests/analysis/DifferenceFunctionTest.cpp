#include "analysis/DifferenceFunction.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
/** A frame of 2048 samples, zero-padded as the kernel needs, of several kinds of signal. */
std::vector<double> testFrame (int kind, std::mt19937& random)
{
    std::vector<double> x (2048 + corvane::differencePadding, 0.0);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto hz = 60.0 + 1000.0 * (kind % 7) / 7.0;
    for (int i = 0; i < 2048; ++i)
    {
        float sample = 0.0f;
        switch (kind % 4)
        {
            case 0:
                sample = static_cast<float> (0.5 * std::sin (2.0 * 3.141592653589793 * hz * i / 48000.0));
                break;
            case 1:
                sample = noise (random);
                break;
            case 2:
                sample = static_cast<float> (0.3 * std::sin (0.01 * i) + 0.2 * std::sin (0.031 * i)) +
                         1.0e-3f * noise (random);
                break;
            default:
                sample = (i / 37) % 2 == 0 ? 0.8f : -0.8f;
                break;
        }
        x[static_cast<size_t> (i)] = static_cast<double> (sample); // the detector's frames are floats
    }
    return x;
}

/** A tone between C6 and C8 with two harmonics at 44.1 kHz, zero-padded: periods of 10 to 42
    samples, the shortest the detector searches once its highest note is raised. */
std::vector<double> highFrame (double hz)
{
    std::vector<double> x (2048 + corvane::differencePadding, 0.0);
    for (int i = 0; i < 2048; ++i)
    {
        const auto phase = 2.0 * 3.141592653589793 * hz * i / 44100.0;
        x[static_cast<size_t> (i)] = static_cast<double> (static_cast<float> (
            0.5 * std::sin (phase) + 0.2 * std::sin (2.0 * phase + 0.3) + 0.1 * std::sin (3.0 * phase + 1.1)));
    }
    return x;
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

// Every instruction set the kernel was built for, not just the one this CPU would pick, must
// give the plain loop's results to the last bit.
TEST (DifferenceFunction, EveryCompiledTargetMatchesThePlainLoopBitForBit)
{
    const auto targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE (targets.empty());

    std::mt19937 random (5);
    std::vector<std::vector<double>> frames;
    for (int kind = 0; kind < 16; ++kind)
        frames.push_back (testFrame (kind, random));
    for (const auto hz : { 1108.73, 2093.0, 4186.01 })
        frames.push_back (highFrame (hz));

    std::vector<std::string> tested;
    for (const auto target : targets)
    {
        hwy::SetSupportedTargetsForTest (target);
        tested.push_back (hwy::TargetName (target));
        // Windows shorter than a vector, and of every length around one, test the steps at
        // both ends of the window, where only some lanes have a term to add.
        for (const auto window : { 1, 3, 7, 8, 9, 17, 1023, 1024 })
        {
            for (const auto maxLag : { 0, 1, 2, 15, 16, 17, 133, 735, 800, 1023, 1024 })
            {
                for (const auto& x : frames)
                {
                    std::vector<double> fast (static_cast<size_t> (maxLag + 1), -1.0), plain (fast);
                    corvane::computeDifferenceFunction (x.data(), window, maxLag, fast.data());
                    corvane::computeDifferenceFunctionPlainly (x.data(), window, maxLag, plain.data());
                    for (int lag = 0; lag <= maxLag; ++lag)
                        ASSERT_TRUE (sameBits (fast[static_cast<size_t> (lag)], plain[static_cast<size_t> (lag)]))
                            << hwy::TargetName (target) << ", window " << window << ", lag " << lag << " of " << maxLag;
                }
            }
        }
    }
    hwy::SetSupportedTargetsForTest (0);

    std::string list;
    for (const auto& name : tested)
        list += name + " ";
    RecordProperty ("targets", list);
    std::printf ("difference function checked on: %s\n", list.c_str());
}

TEST (DifferenceFunction, WritesOnlyTheLagsAskedFor)
{
    std::mt19937 random (9);
    const auto x = testFrame (1, random);
    std::vector<double> d (40, -7.0);
    corvane::computeDifferenceFunction (x.data(), 1024, 20, d.data());
    EXPECT_EQ (d[0], 0.0) << "a signal does not differ from itself";
    for (size_t lag = 21; lag < d.size(); ++lag)
        EXPECT_EQ (d[lag], -7.0) << lag;
}
