// corvane-analyze on one minute of 48 kHz stereo audio, start to finish, as a user runs it.
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
juce::File makeMinuteOfAudio()
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench-minute.wav");
    if (file.existsAsFile())
        return file;

    juce::AudioBuffer<float> buffer (2, 48000 * 60);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = static_cast<double> (i) / 48000.0;
        const auto sample =
            static_cast<float> (0.4 * std::sin (2.0 * 3.141592653589793 * (220.0 * t + 20.0 * std::sin (0.5 * t))));
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, 0.3f * sample);
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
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
} // namespace

BENCHMARK (analyseOneMinute)->Unit (benchmark::kMillisecond)->UseRealTime();
