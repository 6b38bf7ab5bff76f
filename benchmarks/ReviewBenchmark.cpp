// The cost of reviewing a take in the library, decoding left out: a minute of a sung phrase
// (notes, vibrato, rests) read through the plug-in's frames alone, as the review once was, and
// through the review's own track, as it is now, each with its notes found.
#include "review/NoteEvents.h"
#include "review/StreamAnalyser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double seconds = 60.0;

/** A phrase of 0.4 s notes and 0.1 s rests up and down a scale, with a 5.5 Hz vibrato. */
const std::vector<float>& sungMinute()
{
    static const auto samples = []
    {
        std::vector<float> out (static_cast<std::size_t> (seconds * rate));
        const int steps[] = { 0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2 };
        double phase = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const auto t = static_cast<double> (i) / rate;
            const auto note = static_cast<std::size_t> (t / 0.5);
            const auto inNote = t - static_cast<double> (note) * 0.5;
            const auto midi =
                60.0 + steps[note % std::size (steps)] + 0.3 * std::sin (2.0 * std::numbers::pi * 5.5 * t);
            phase += 2.0 * std::numbers::pi * 440.0 * std::exp2 ((midi - 69.0) / 12.0) / rate;
            const auto level = inNote < 0.4 ? 0.3 : 0.0;
            out[i] = static_cast<float> (
                level * (std::sin (phase) + 0.4 * std::sin (2.0 * phase) + 0.2 * std::sin (3.0 * phase)));
        }
        return out;
    }();
    return samples;
}

void review (benchmark::State& state, bool withReviewTrack)
{
    const auto& samples = sungMinute();
    corvane::review::AnalysisSettings settings;
    const auto source =
        withReviewTrack ? corvane::review::FrequencySource::reviewTrack : corvane::review::FrequencySource::detector;
    for (auto _ : state)
    {
        corvane::review::StreamAnalyser analyser (settings, rate, withReviewTrack);
        for (std::size_t start = 0; start < samples.size(); start += 512)
        {
            const float* channel = samples.data() + start;
            analyser.addBlock (&channel, 1, static_cast<int> (std::min<std::size_t> (512, samples.size() - start)));
        }
        benchmark::DoNotOptimize (corvane::review::findNoteEvents (analyser.track (source), settings));
    }
    state.counters["cpu_s_per_audio_s"] =
        benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void reviewThroughThePluginsFrames (benchmark::State& state)
{
    review (state, false);
}

void reviewThroughTheReviewTrack (benchmark::State& state)
{
    review (state, true);
}
} // namespace

BENCHMARK (reviewThroughThePluginsFrames)->Unit (benchmark::kMillisecond);
BENCHMARK (reviewThroughTheReviewTrack)->Unit (benchmark::kMillisecond);
