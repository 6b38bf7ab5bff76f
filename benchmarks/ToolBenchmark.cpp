// corvane-analyze start to finish, as a user runs it: one minute of 48 kHz stereo audio as frame
// rows, as a summary and with a picture; eight such files on one core and on every core; the
// picture of a ten-minute take; one long take's notes on one core and on two; and the app's
// review of that take (its reviewer, in this process) beside the tool's, on the same cores.
#include "GuiTestSupport.h"
#include "app/practice/TakeReviewer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Writes a 16-bit stereo WAV file at 48 kHz into the temporary directory and returns it. The whole
// take is built in memory first: ten minutes are 28,800,000 samples per channel, about 230 MB of
// floats for both.
juce::File makeAudio (const juce::String& name, int minutes)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // A file of that name is reused whatever its length or content, so a change to the signal
    // below shows only once the old file is deleted.
    if (file.existsAsFile())
        return file;

    juce::AudioBuffer<float> buffer (2, 48000 * 60 * minutes);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase 220 t + 20 sin (0.5 t) has the slope 220 + 10 cos (0.5 t), so the pitch glides
        // between 210 and 230 Hz about every 12.6 seconds.
        const auto t = static_cast<double> (i) / 48000.0;
        const auto sample =
            static_cast<float> (0.4 * std::sin (2.0 * 3.141592653589793 * (220.0 * t + 20.0 * std::sin (0.5 * t))));
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, 0.3f * sample);
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
    // The writer now owns the stream and deletes it, so the unique_ptr must let go or it would be
    // deleted twice. The writer completes the WAV header when it is destroyed, which happens
    // before the caller can use the returned file.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

juce::File makeMinuteOfAudio()
{
    return makeAudio ("corvane-bench-minute.wav", 1);
}

juce::File makeTenMinutes()
{
    return makeAudio ("corvane-bench-ten-minutes.wav", 10);
}

// The prefix is put directly before the quoted binary, so it must end in a space unless it is
// empty. std::system waits for the command, so each iteration includes starting the shell and the
// tool. The rows go to /dev/null to keep terminal output out of the time.
void runTool (benchmark::State& state, const juce::String& prefix, const juce::String& arguments)
{
    const auto command = prefix + "'" + CORVANE_ANALYZE_BINARY + "' " + arguments + " > /dev/null";
    for (auto _ : state)
        if (std::system (command.toRawUTF8()) != 0)
            state.SkipWithError ("corvane-analyze failed");
}

/** Eight minutes of audio in eight files, on the first core only or on all of them. */
void analyseEightFiles (benchmark::State& state)
{
    const auto minute = makeMinuteOfAudio();
    juce::String files;
    for (int n = 0; n < 8; ++n)
    {
        // The copies give the tool eight separate paths with equal content. They are made before
        // the timed loop and kept for later runs.
        const auto copy = minute.getSiblingFile ("corvane-bench-copy" + juce::String (n) + ".wav");
        if (! copy.existsAsFile())
            minute.copyFileTo (copy);
        files << "'" << copy.getFullPathName() << "' ";
    }
    runTool (state, state.range (0) == 1 ? "taskset -c 0 " : "", files);
}

void analyseOneMinuteWithSummary (benchmark::State& state)
{
    runTool (state, {}, "--summary '" + makeMinuteOfAudio().getFullPathName() + "'");
}

void analyseTenMinutes (benchmark::State& state)
{
    const auto take = makeTenMinutes();
    const auto picture = take.getSiblingFile ("corvane-bench-ten-minutes.png");
    runTool (state, {},
             (state.range (0) != 0 ? "--plot '" + picture.getFullPathName() + "' " : juce::String()) + "'" +
                 take.getFullPathName() + "'");
}

void analyseOneMinute (benchmark::State& state)
{
    const auto file = makeMinuteOfAudio();
    const auto command = juce::String ("'") + CORVANE_ANALYZE_BINARY + "' '" + file.getFullPathName() + "' > /dev/null";
    for (auto _ : state)
        if (std::system (command.toRawUTF8()) != 0)
            state.SkipWithError ("corvane-analyze failed");
    state.counters["realtime_factor"] =
        benchmark::Counter (60.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
/** The notes of one ten-minute take, on the first core or on the first two: how well one long
    file spreads over the cores. */
void analyseOneLongFile (benchmark::State& state)
{
    const auto take = makeTenMinutes();
    runTool (state, state.range (0) == 1 ? "taskset -c 0 " : "taskset -c 0,1 ",
             "--notes '" + take.getFullPathName() + "'");
}

/** The same review as the tool's --notes (the review track, its notes and summary) in the app:
    its reviewer's thread, the result handed to the message thread. Run with the benchmarks
    pinned (taskset) to compare with reviewWithTheTool on the same cores. */
void reviewInTheApp (benchmark::State& state)
{
    const auto take = makeTenMinutes();
    corvane::review::AnalysisSettings settings;
    settings.frequency = corvane::review::FrequencySource::reviewTrack;
    corvane::app::TakeReviewer reviewer;
    bool reviewed = false;
    reviewer.onReviewed = [&] (const juce::File&, const corvane::review::TakeReviewOutcome& outcome)
    { reviewed = outcome.take.has_value(); };
    for (auto _ : state)
    {
        reviewed = false;
        reviewer.review (take, settings);
        if (! testing_support::pumpMessagesUntil ([&] { return ! reviewer.isBusy(); }, 600000) || ! reviewed)
            state.SkipWithError ("the review gave no take");
    }
}

void reviewWithTheTool (benchmark::State& state)
{
    runTool (state, {}, "--notes '" + makeTenMinutes().getFullPathName() + "'");
}
} // namespace

BENCHMARK (analyseOneLongFile)->ArgName ("cores")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (reviewInTheApp)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (reviewWithTheTool)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (analyseOneMinute)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (analyseOneMinuteWithSummary)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (analyseEightFiles)->ArgName ("cores")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (analyseTenMinutes)->ArgName ("picture")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
