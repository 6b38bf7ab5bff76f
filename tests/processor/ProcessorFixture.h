#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Reaches into the processor where a test must drive the analysis side by hand. */
struct ProcessorTestAccess
{
    /** Takes the processor off its analysis thread, so that useTimeSlice runs only when the
        test calls it. Waits for a running call to finish. */
    static void stopAnalysisThread (CorvanepluginAudioProcessor& p) { p.analysisThread.removeTimeSliceClient (&p); }

    static int useTimeSlice (CorvanepluginAudioProcessor& p) { return p.useTimeSlice(); }

    /** Publishes a reading as the analysis thread does; stop that thread first. */
    static void publishReading (CorvanepluginAudioProcessor& p, const corvane::PitchReading& reading)
    {
        p.publishedReading.store (reading);
    }
    static int pendingSamples (const CorvanepluginAudioProcessor& p) { return p.sampleFifo.getNumReady(); }
    static int frameFill (const CorvanepluginAudioProcessor& p) { return p.analyser.samplesGathered(); }
    static int analysedChannel (const CorvanepluginAudioProcessor& p) { return p.analysedChannel; }
    static const float* frame (const CorvanepluginAudioProcessor& p) { return p.analyser.frameSamples(); }
    static bool isAnalysisThreadRunning (const CorvanepluginAudioProcessor& p)
    {
        return p.analysisThread.isThreadRunning();
    }
    static juce::String analysisThreadName (const CorvanepluginAudioProcessor& p)
    {
        return p.analysisThread.getThreadName();
    }
};

namespace testing_support
{
/** Channel layouts by name, for tables of cases. */
inline juce::AudioChannelSet channels (int count)
{
    switch (count)
    {
        case 0:
            return juce::AudioChannelSet::disabled();
        case 1:
            return juce::AudioChannelSet::mono();
        case 2:
            return juce::AudioChannelSet::stereo();
        case 6:
            return juce::AudioChannelSet::create5point1();
        default:
            return juce::AudioChannelSet::discreteChannels (count);
    }
}

/** A processor prepared at a sample rate, with its buses set to the given channel counts
    (0 disables the side-chain). */
inline std::unique_ptr<CorvanepluginAudioProcessor> makeProcessor (double sampleRate = 48000.0, int mainChannels = 2,
                                                                   int sidechainChannels = 0, int blockSize = 512)
{
    auto processor = std::make_unique<CorvanepluginAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels (mainChannels));
    layout.inputBuses.add (channels (sidechainChannels));
    layout.outputBuses.add (channels (mainChannels));
    if (! processor->setBusesLayout (layout))
        return nullptr;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Runs one block through the processor with an empty MIDI buffer. */
inline void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Runs one silent block of the given length through a processor. */
inline void processSilence (juce::AudioProcessor& processor, int numSamples, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (
        std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), numSamples);
    buffer.clear();
    processor.processBlock (buffer, midi);
}
} // namespace testing_support
