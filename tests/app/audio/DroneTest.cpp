#include "app/audio/Drone.h"
#include "app/audio/MeasuredFrequency.h"
#include "app/audio/PracticeAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

using corvane::app::Drone;
using testing_support::measuredFrequency;

namespace
{
constexpr double rate = 48000.0;

/** Runs the drone for a while in blocks of the given length over a silent stereo output,
    calling a step before the block that starts at each of its frames; returns the left channel
    and checks that the right one is the same. */
std::vector<float> render (Drone& drone, double seconds, int blockLength = 512,
                           const std::vector<std::pair<int, std::function<void()>>>& steps = {})
{
    const auto frames = static_cast<int> (seconds * rate);
    std::vector<float> left (static_cast<std::size_t> (frames)), right (static_cast<std::size_t> (frames));
    for (int start = 0; start < frames; start += blockLength)
    {
        for (const auto& [at, step] : steps)
            if (at >= start && at < start + blockLength)
                step();
        const auto length = std::min (blockLength, frames - start);
        float* channels[] = { left.data() + start, right.data() + start };
        drone.addTo (channels, 2, length);
    }
    EXPECT_EQ (left, right) << "the same on both channels";
    return left;
}

/** The amplitude of the component at a frequency over a stretch, by correlation with a
    Hann-windowed complex tone. */
double amplitudeAt (const std::vector<float>& samples, std::size_t from, std::size_t to, double hz)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    const auto length = static_cast<double> (to - from);
    for (auto i = from; i < to; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * static_cast<double> (i - from) / length);
        sum += window * static_cast<double> (samples[i]) *
               std::polar (1.0, -2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate);
        windowSum += window;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

float peak (const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    float largest = 0.0f;
    for (auto i = from; i < to; ++i)
        largest = std::max (largest, std::abs (samples[i]));
    return largest;
}

float largestStep (const std::vector<float>& samples)
{
    float largest = samples.empty() ? 0.0f : std::abs (samples.front());
    for (std::size_t i = 1; i < samples.size(); ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));
    return largest;
}

double gainOf (float decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

std::size_t at (double seconds)
{
    return static_cast<std::size_t> (seconds * rate);
}
} // namespace

TEST (Drone, SoundsTheRootAtThePitchItIsGiven)
{
    struct Case
    {
        float a4Hz;
        double expectedHz;
    };
    // C4 in equal temperament from the reference pitch, as a tuner states it.
    for (const auto& c : { Case { 440.0f, 261.63 }, Case { 442.0f, 262.81 } })
    {
        corvane::Yardstick yardstick;
        yardstick.a4Hz = c.a4Hz;
        const auto pitches = corvane::app::dronePitches (yardstick, corvane::TuningSystem::equalTemperament, 60);
        EXPECT_NEAR (pitches.rootHz, c.expectedHz, 0.005);
        EXPECT_NEAR (pitches.fifthHz, c.expectedHz * std::pow (2.0, 7.0 / 12.0), 0.01);

        Drone drone;
        drone.prepare (rate);
        drone.setPitches (pitches.rootHz, pitches.fifthHz);
        drone.setOn (true);
        EXPECT_TRUE (drone.isOn());
        const auto output = render (drone, 3.0);
        EXPECT_NEAR (measuredFrequency (output, at (0.5), output.size(), rate), c.expectedHz, 0.005) << c.a4Hz;
    }
}

TEST (Drone, TheFifthIsSofterAndComesAndGoesAlone)
{
    Drone drone;
    drone.prepare (rate);
    drone.setPitches (200.0f, 300.0f);
    drone.setOn (true);
    drone.setFifth (true);
    EXPECT_TRUE (drone.hasFifth());
    const auto gain = gainOf (Drone::defaultLevelDb);
    const auto output = render (drone, 2.0, 480, { { static_cast<int> (at (1.0)), [&] { drone.setFifth (false); } } });

    EXPECT_NEAR (amplitudeAt (output, at (0.3), at (0.9), 200.0), gain, gain * 0.01);
    EXPECT_NEAR (amplitudeAt (output, at (0.3), at (0.9), 300.0), gain * Drone::fifthRelativeGain, gain * 0.01);
    EXPECT_NEAR (amplitudeAt (output, at (1.3), at (1.9), 200.0), gain, gain * 0.01) << "the root stays";
    EXPECT_LT (amplitudeAt (output, at (1.3), at (1.9), 300.0), gain * 0.001) << "the fifth went";
}

TEST (Drone, PlaysAtTheLevelSetWithinItsRange)
{
    struct Case
    {
        float set;
        float expectedDb;
    };
    const Case cases[] = {
        { Drone::defaultLevelDb, Drone::defaultLevelDb },
        { -30.0f, -30.0f },
        { Drone::highestLevelDb, Drone::highestLevelDb },
        { Drone::lowestLevelDb, Drone::lowestLevelDb },
        { 12.0f, Drone::highestLevelDb },
        { -100.0f, Drone::lowestLevelDb },
    };
    for (const auto& c : cases)
    {
        Drone drone;
        drone.prepare (rate);
        drone.setLevel (c.set);
        EXPECT_EQ (drone.level(), c.expectedDb);
        drone.setOn (true);
        const auto output = render (drone, 1.0);
        EXPECT_NEAR (peak (output, at (0.5), at (1.0)), gainOf (c.expectedDb), gainOf (c.expectedDb) * 0.005) << c.set;
    }

    // Not a number leaves the level as it was.
    Drone drone;
    drone.prepare (rate);
    drone.setLevel (-24.0f);
    drone.setLevel (std::nanf (""));
    EXPECT_EQ (drone.level(), -24.0f);

    // At the loudest, root and fifth together stay within full scale.
    drone.setLevel (Drone::highestLevelDb);
    drone.setFifth (true);
    drone.setOn (true);
    drone.setPitches (261.6f, 392.0f);
    EXPECT_LT (peak (render (drone, 2.0), 0, at (2.0)), 1.0f);
}

TEST (Drone, AddsNothingAtAllWhenOff)
{
    {
        Drone drone;
        drone.prepare (rate);
        drone.setFifth (true);
        const auto output = render (drone, 0.5);
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float s) { return s == 0.0f; })) << "never on";
    }
    {
        Drone drone;
        drone.prepare (rate);
        drone.setOn (true);
        drone.setFifth (true);
        const auto output = render (drone, 1.5, 512, { { static_cast<int> (at (0.5)), [&] { drone.setOn (false); } } });
        EXPECT_FALSE (drone.isOn());
        EXPECT_GT (peak (output, at (0.4), at (0.5)), 0.1f);
        // Faded within a few tenths of a second, then exactly nothing.
        EXPECT_TRUE (std::all_of (output.begin() + static_cast<std::ptrdiff_t> (at (1.0)), output.end(),
                                  [] (float s) { return s == 0.0f; }))
            << "after switching off";
    }
    {
        Drone unprepared; // no sample rate yet: nothing to play at
        unprepared.setOn (true);
        const auto output = render (unprepared, 0.1);
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float s) { return s == 0.0f; }));
    }
}

TEST (Drone, NeverClicksWhateverChangesWhenever)
{
    for (const auto blockLength : { 1, 64, 512, 4096 })
    {
        Drone drone;
        drone.prepare (rate);
        drone.setPitches (261.63f, 392.44f);
        // Every change the user can make, at moments that fall anywhere in a wave and a block.
        const std::vector<std::pair<int, std::function<void()>>> steps = {
            { 0, [&] { drone.setOn (true); } },
            { 7001, [&] { drone.setFifth (true); } },
            { 20013, [&] { drone.setLevel (Drone::highestLevelDb); } },
            { 30011, [&] { drone.setPitches (293.66f, 440.0f); } }, // the root moves up
            { 40009, [&] { drone.setPitches (220.0f, 329.63f); } }, // and down
            { 50021, [&] { drone.setLevel (Drone::lowestLevelDb); } },
            { 52003, [&] { drone.setLevel (-10.0f); } },
            { 60017, [&] { drone.setFifth (false); } },
            { 65029, [&] { drone.setOn (false); } },
            { 66031, [&] { drone.setOn (true); } }, // back on mid-fade
            { 80023, [&] { drone.setOn (false); } },
        };
        const auto output = render (drone, 2.0, blockLength, steps);

        // A clean sine never moves further in a sample than its amplitude times 2 pi f / rate;
        // a click (a step in level or a jump in phase) moves by about the amplitude itself.
        const auto loudest = gainOf (Drone::highestLevelDb);
        const auto bound = 2.0 * std::numbers::pi * (440.0 + 440.0 * Drone::fifthRelativeGain) * loudest / rate;
        EXPECT_LE (largestStep (output), bound) << "blocks of " << blockLength;
        EXPECT_GT (peak (output, at (0.3), at (0.4)), 0.1f) << "it did sound";
    }
}

TEST (Drone, GlidesToANewPitchWithItsWaveUnbroken)
{
    Drone drone;
    drone.prepare (rate);
    drone.setPitches (220.0f, 330.0f);
    drone.setOn (true);
    const auto output =
        render (drone, 2.0, 256, { { static_cast<int> (at (1.0)), [&] { drone.setPitches (247.0f, 370.0f); } } });
    EXPECT_NEAR (measuredFrequency (output, at (0.3), at (1.0), rate), 220.0, 0.01);
    EXPECT_NEAR (measuredFrequency (output, at (1.3), at (2.0), rate), 247.0, 0.01) << "arrived within 0.3 s";
    // Halfway through the glide it is between the two.
    const auto during = measuredFrequency (output, at (1.0), at (1.03), rate);
    EXPECT_GT (during, 221.0);
    EXPECT_LT (during, 246.0);
    EXPECT_LE (largestStep (output), 2.0 * std::numbers::pi * 247.0 * gainOf (Drone::defaultLevelDb) / rate * 1.001);
}

TEST (Drone, KeepsItsPitchWhenGivenOneItCannotPlay)
{
    Drone drone;
    drone.prepare (rate);
    drone.setPitches (261.63f, 392.44f);
    drone.setPitches (0.0f, -5.0f);
    drone.setPitches (std::nanf (""), std::numeric_limits<float>::infinity());
    drone.setOn (true);
    auto output = render (drone, 1.0);
    EXPECT_NEAR (measuredFrequency (output, at (0.2), at (1.0), rate), 261.63, 0.01);

    // Above half the sample rate a tone would sound as another pitch: it stays where it was.
    drone.setPitches (30000.0f, 45000.0f);
    output = render (drone, 1.0);
    EXPECT_NEAR (measuredFrequency (output, at (0.2), at (1.0), rate), 261.63, 0.01);
}
