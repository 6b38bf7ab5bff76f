// One analysis frame as the analysis thread runs it (measurements, detector, tracking,
// publication), and the readers of what it publishes.
#include "analysis/FrameAnalyser.h"
#include "analysis/SequencedRecord.h"
#include "presentation/Layout.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Every iteration gets the same 2048 samples, 42.7 ms at 48 kHz or about 14 periods of the 330 Hz
// sine. The analyser and both records are made once, outside the loop, so what the analyser keeps
// from one frame is there for the next.
void wholeFrameAnalysis (benchmark::State& state)
{
    std::vector<float> frame (2048);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] =
            static_cast<float> (0.4 * std::sin (2.0 * 3.141592653589793 * 330.0 * static_cast<double> (i) / 48000.0));

    corvane::FrameAnalyser analyser;
    corvane::FrameAnalyser::Settings settings;
    settings.sampleRate = 48000.0;
    corvane::SequencedRecord<corvane::PitchReading> reading;
    corvane::SequencedRecord<corvane::PitchHistory> history;
    for (auto _ : state)
    {
        // gather must come first: analyse is handed only the settings and works on the samples the
        // analyser already holds.
        analyser.gather (frame.data(), static_cast<int> (frame.size()));
        const auto result = analyser.analyse (settings);
        benchmark::DoNotOptimize (result.inputLevel);
        reading.store (result.reading);
        history.store (analyser.history());
    }
}

// Times load alone (argument 0) or against a second thread that stores without pause (argument 1).
template <typename Record>
void readWhileWriting (benchmark::State& state)
{
    corvane::SequencedRecord<Record> record;
    // Stored up front so that the run without a writer also reads a record that has been written.
    record.store (Record {});
    std::atomic<bool> stop { false };
    std::thread writer;
    if (state.range (0) != 0)
        writer = std::thread (
            [&]
            {
                while (! stop)
                {
                    record.store (Record {});
                    // At most the analysis thread's pace would be ~23 a second;
                    // this writes as fast as it can, the worst case for readers.
                }
            });
    for (auto _ : state)
        benchmark::DoNotOptimize (record.load());
    // The flag must be set before the join, as the writer leaves its loop only when it sees it.
    // The join must come before the return: the writer uses record and stop by reference, and
    // destroying a joinable std::thread terminates the program.
    stop = true;
    if (writer.joinable())
        writer.join();
}

void latestReading (benchmark::State& state)
{
    readWhileWriting<corvane::PitchReading> (state);
}
void latestHistory (benchmark::State& state)
{
    readWhileWriting<corvane::PitchHistory> (state);
}

void buildTuningLines (benchmark::State& state)
{
    // 622 by 532 is also the size at which the renderer benchmark shows its plot.
    const corvane::LayoutKey key {
        60,     corvane::TuningSystem::just, corvane::Scale::chromatic, corvane::DisplayRange::twoOctaves, 622.0f,
        532.0f, corvane::normalPlotMetrics,  corvane::Yardstick {}
    };
    for (auto _ : state)
        benchmark::DoNotOptimize (corvane::buildTuningLines (key));
}
} // namespace

BENCHMARK (wholeFrameAnalysis);
BENCHMARK (latestReading)->ArgName ("writer")->Arg (0)->Arg (1)->UseRealTime();
BENCHMARK (latestHistory)->ArgName ("writer")->Arg (0)->Arg (1)->UseRealTime();
BENCHMARK (buildTuningLines);
