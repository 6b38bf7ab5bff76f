// The pitch detector on one 2048-sample frame: the shipped SIMD kernel against the plain double
// loop it must equal, and against aubio's YIN, the detector a user could pick instead.
#include "analysis/DifferenceFunction.h"
#include "analysis/PitchDetector.h"
#include "analysis/ReferencePitchDetector.h"

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> frameOf (bool voiced, double sampleRate)
{
    std::vector<float> frame (2048);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = voiced ? static_cast<float> (
                                0.5 * std::sin (2.0 * 3.141592653589793 * 220.0 * static_cast<double> (i) / sampleRate))
                          : noise (random);
    return frame;
}

void detector (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto frame = frameOf (state.range (1) != 0, sampleRate);
    corvane::PitchDetector detector;
    for (auto _ : state)
        benchmark::DoNotOptimize (detector.detect (frame.data(), sampleRate));
}

void plainLoop (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto frame = frameOf (state.range (1) != 0, sampleRate);
    for (auto _ : state)
        benchmark::DoNotOptimize (corvane::reference::detectPitch (frame.data(), sampleRate));
}

void aubioYin (benchmark::State& state)
{
    const auto sampleRate = static_cast<uint_t> (state.range (0));
    const auto frame = frameOf (state.range (1) != 0, sampleRate);
    auto* pitch = new_aubio_pitch ("yin", 2048, 2048, sampleRate);
    auto* input = new_fvec (2048);
    auto* output = new_fvec (1);
    for (uint_t i = 0; i < 2048; ++i)
        input->data[i] = frame[i];
    for (auto _ : state)
    {
        aubio_pitch_do (pitch, input, output);
        benchmark::DoNotOptimize (output->data[0]);
    }
    del_fvec (output);
    del_fvec (input);
    del_aubio_pitch (pitch);
}

void rates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "voiced" });
    for (const auto rate : { 44100, 48000, 96000 })
        for (const auto voiced : { 1, 0 })
            b->Args ({ rate, voiced });
}
} // namespace

BENCHMARK (detector)->Apply (rates);

namespace
{
// The detector as a CPU without AVX-512 (or without AVX2) would run it, at 48 kHz.
void detectorOnOneTarget (benchmark::State& state)
{
    const auto frame = frameOf (true, 48000.0);
    corvane::PitchDetector detector;
    hwy::SetSupportedTargetsForTest (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (detector.detect (frame.data(), 48000.0));
    hwy::SetSupportedTargetsForTest (0);
}
} // namespace

BENCHMARK (detectorOnOneTarget)->ArgName ("target")->Arg (HWY_AVX2)->Arg (HWY_SSE4);

namespace
{
// The detector listening up to C6 (its default, 84) and up to C8 (108), side by side, on a 220 Hz
// tone (kind 1), a C7 tone (kind 2) and noise (kind 0). The difference function covers every lag
// from 0 whatever the highest note; only the search for the first dip starts at shorter lags.
void detectorUpTo (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto highestNote = static_cast<int> (state.range (1));
    auto frame = frameOf (state.range (2) != 0, sampleRate);
    if (state.range (2) == 2)
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<float> (
                0.5 * std::sin (2.0 * 3.141592653589793 * 2093.0 * static_cast<double> (i) / sampleRate));
    corvane::PitchDetector detector;
    for (auto _ : state)
        benchmark::DoNotOptimize (detector.detect (frame.data(), sampleRate, highestNote));
}
} // namespace

BENCHMARK (detectorUpTo)
    ->ArgNames ({ "rate", "note", "kind" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 84, 108 }, { 1, 2, 0 } });
BENCHMARK (plainLoop)->Apply (rates);
BENCHMARK (aubioYin)->Apply (rates);

namespace
{
void differenceFunction (benchmark::State& state)
{
    std::vector<double> x (2048 + corvane::differencePadding, 0.0), d (1025);
    for (size_t i = 0; i < 2048; ++i)
        x[i] = std::sin (0.01 * static_cast<double> (i));
    const auto simd = state.range (0) != 0;
    if (state.range (1) != 0)
        hwy::SetSupportedTargetsForTest (state.range (1));
    for (auto _ : state)
    {
        if (simd)
            corvane::computeDifferenceFunction (x.data(), 1024, 800, d.data());
        else
            corvane::computeDifferenceFunctionPlainly (x.data(), 1024, 800, d.data());
        benchmark::DoNotOptimize (d.data());
    }
    hwy::SetSupportedTargetsForTest (0);
}
} // namespace

BENCHMARK (differenceFunction)
    ->ArgNames ({ "simd", "target" })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 1, HWY_AVX2 })
    ->Args ({ 1, HWY_SSE4 });
