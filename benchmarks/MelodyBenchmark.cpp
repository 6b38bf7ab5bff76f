// What judging a take against a written melody adds to its review: five minutes sung from a
// 500-note melody, reviewed alone and reviewed and judged, decoding left out.
#include "melody/MelodyVerdicts.h"
#include "review/NoteEvents.h"
#include "review/StreamAnalyser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int melodyNotes = 500;
constexpr double noteSeconds = 0.6; // 500 notes: five minutes

const corvane::melody::WrittenMelody& fiveMinuteMelody()
{
    static const auto melody = []
    {
        std::mt19937 random (7);
        std::vector<corvane::melody::WrittenNote> notes;
        for (int i = 0; i < melodyNotes; ++i)
            notes.push_back ({ 57 + static_cast<int> (random() % 19), i * noteSeconds, noteSeconds });
        return corvane::melody::topLineOf (notes);
    }();
    return melody;
}

/** The melody sung a little sharp and flat by turns, each note for 0.5 s of its 0.6. */
const std::vector<float>& fiveMinuteTake()
{
    static const auto samples = []
    {
        const auto& melody = fiveMinuteMelody();
        std::vector<float> out (static_cast<std::size_t> (melodyNotes * noteSeconds * rate));
        double phase = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const auto t = static_cast<double> (i) / rate;
            const auto n = std::min<std::size_t> (static_cast<std::size_t> (t / noteSeconds), melody.notes.size() - 1);
            const auto cents = (n % 2 == 0 ? 12.0 : -20.0);
            const auto midi = melody.notes[n].midiNote + cents / 100.0;
            phase += 2.0 * std::numbers::pi * 440.0 * std::exp2 ((midi - 69.0) / 12.0) / rate;
            const auto level = t - static_cast<double> (n) * noteSeconds < 0.5 ? 0.3 : 0.0;
            out[i] = static_cast<float> (level * (std::sin (phase) + 0.4 * std::sin (2.0 * phase)));
        }
        return out;
    }();
    return samples;
}

void reviewFiveMinutes (benchmark::State& state, bool againstTheMelody)
{
    const auto& samples = fiveMinuteTake();
    corvane::review::AnalysisSettings settings;
    settings.frequency = corvane::review::FrequencySource::reviewTrack;
    for (auto _ : state)
    {
        corvane::review::StreamAnalyser analyser (settings, rate, true);
        for (std::size_t start = 0; start < samples.size(); start += 512)
        {
            const float* channel = samples.data() + start;
            analyser.addBlock (&channel, 1, static_cast<int> (std::min<std::size_t> (512, samples.size() - start)));
        }
        const auto track = analyser.track (corvane::review::FrequencySource::reviewTrack);
        benchmark::DoNotOptimize (corvane::review::findNoteEvents (track, settings));
        if (againstTheMelody)
            benchmark::DoNotOptimize (corvane::melody::judgeTake (
                fiveMinuteMelody(), corvane::melody::sungNotesOf (track, settings), settings));
    }
}

void reviewAFiveMinuteTake (benchmark::State& state)
{
    reviewFiveMinutes (state, false);
}

void reviewAFiveMinuteTakeAgainstA500NoteMelody (benchmark::State& state)
{
    reviewFiveMinutes (state, true);
}
} // namespace

BENCHMARK (reviewAFiveMinuteTake)->Unit (benchmark::kMillisecond);
BENCHMARK (reviewAFiveMinuteTakeAgainstA500NoteMelody)->Unit (benchmark::kMillisecond);
