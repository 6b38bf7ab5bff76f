// processBlock on the audio thread against the cheapest thing a plug-in could do with a
// block: copy it once.
#include "PluginProcessor.h"
#include "processor/ScopedDenormalFlush.h"

#include <benchmark/benchmark.h>

namespace
{
// The layout is set before prepareToPlay so that the processor prepares for the channels it will
// be given. The sidechain keeps its place in the list even when off, as a disabled set, because a
// JUCE layout has one entry per bus.
std::unique_ptr<CorvanepluginAudioProcessor> makeProcessor (bool sidechain, int blockSize)
{
    auto processor = std::make_unique<CorvanepluginAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

// Each channel runs 100 samples ahead of the one before, a phase step of 0.05 * 100 = 5 radians,
// so no two channels carry the same samples.
void fill (juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.3f * std::sin (0.05f * static_cast<float> (i + 100 * ch)));
}

void processBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto sidechain = state.range (1) != 0;
    // Declared before the processor so that it is destroyed after it. The initialiser is counted,
    // so this one nests inside the one main holds.
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = makeProcessor (sidechain, blockSize);
    // JUCE hands over all buses in one buffer: two main channels, then two for the sidechain. The
    // buffer is filled once, so each iteration processes what the previous one left in it.
    juce::AudioBuffer<float> buffer (sidechain ? 4 : 2, blockSize);
    fill (buffer);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }
}

// The same, on an audio thread where the host already flushes denormals, as most hosts do:
// then processBlock has no floating-point mode to change and restore.
void processBlockOnFlushingHost (benchmark::State& state)
{
    const auto previous = ScopedDenormalFlush::readControlRegister();
    // Only the flush bits are added and the other control bits stay as they were. The register
    // belongs to the thread, so it must be set on the thread that runs processBlock.
    ScopedDenormalFlush::writeControlRegister (previous | ScopedDenormalFlush::flushBits);
    processBlock (state);
    // Put back so that benchmarks run later on this thread do not inherit the flushing mode.
    ScopedDenormalFlush::writeControlRegister (previous);
}

void copyBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    // The same channel counts as in processBlock, so each copy row has a counterpart with equal
    // data.
    const auto channels = state.range (1) != 0 ? 4 : 2;
    juce::AudioBuffer<float> source (channels, blockSize), destination (channels, blockSize);
    fill (source);
    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            destination.copyFrom (ch, 0, source, ch, 0, blockSize);
        benchmark::ClobberMemory();
    }
}

// Three block sizes with and without sidechain make six runs per benchmark.
void sizes (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "sidechain" });
    for (const auto size : { 64, 512, 4096 })
        for (const auto sidechain : { 0, 1 })
            b->Args ({ size, sidechain });
}
} // namespace

BENCHMARK (processBlock)->Apply (sizes);
BENCHMARK (processBlockOnFlushingHost)->Apply (sizes);
BENCHMARK (copyBlock)->Apply (sizes);
