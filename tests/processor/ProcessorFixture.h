#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Drives the processor's analysis by hand, through its pipeline. */
struct ProcessorTestAccess
{
    /** Takes the processor's analysis off its thread, so that frames are analysed only when the
        test calls useTimeSlice. Waits for a running call to finish. */
    static void stopAnalysisThread (CorvanepluginAudioProcessor& p) { p.getAnalysisPipeline().detachFromThread(); }

    static int useTimeSlice (CorvanepluginAudioProcessor& p) { return p.getAnalysisPipeline().analysePending(); }

    /** Publishes a reading as the analysis thread does; stop that thread first. */
    static void publishReading (CorvanepluginAudioProcessor& p, const corvane::PitchReading& reading)
    {
        p.getAnalysisPipeline().publishReading (reading);
    }
    static int pendingSamples (CorvanepluginAudioProcessor& p) { return p.getAnalysisPipeline().pendingSamples(); }
    static int frameFill (CorvanepluginAudioProcessor& p) { return p.getAnalysisPipeline().samplesGathered(); }
    static int analysedChannel (CorvanepluginAudioProcessor& p) { return p.getAnalysisPipeline().analysedChannel(); }
    static const float* frame (CorvanepluginAudioProcessor& p) { return p.getAnalysisPipeline().frameSamples(); }
    static bool isAnalysisThreadRunning (CorvanepluginAudioProcessor& p)
    {
        return p.getAnalysisPipeline().isThreadRunning();
    }
    static juce::String analysisThreadName (CorvanepluginAudioProcessor& p)
    {
        return p.getAnalysisPipeline().threadName();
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

/** A processor made as the given wrapper makes it (a host's VST3, the standalone app...), set
    up as makeProcessor sets it up; later processors are made as plain ones again. */
inline std::unique_ptr<CorvanepluginAudioProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type,
                                                                     double sampleRate = 48000.0, int mainChannels = 2,
                                                                     int sidechainChannels = 0)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = makeProcessor (sampleRate, mainChannels, sidechainChannels);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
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
