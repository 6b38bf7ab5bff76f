#pragma once

#include "analysis/FrameAnalyser.h"
#include "analysis/PitchReading.h"
#include "analysis/SequencedRecord.h"
#include "presentation/Layout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bitset>
#include <vector>

/** The plug-in: passes audio through unchanged (the standalone app only while monitoring is
    on), captures one input channel for the pitch analysis, keeps the root note, and publishes
    what the analysis finds for the editor and the plot.

    Threads: the host's audio thread runs processBlock; the "Corvane analysis" thread runs
    useTimeSlice; the message thread runs the editor and state save/restore; the OpenGL thread
    reads the published records. Nothing here takes a lock on the audio thread. */
class CorvanepluginAudioProcessor final : public juce::AudioProcessor, private juce::TimeSliceClient
{
public:
    static constexpr int fifoCapacity = 32768;
    static constexpr int lowestRootNote = corvane::lowestRootNote;
    static constexpr int highestRootNote = corvane::highestRootNote;
    static constexpr int defaultRootNote = corvane::defaultRootNote;
    /** Our states hold five elements, two levels deep. A block nested far deeper is damaged or
        hostile, and the framework's XML parser recurses once per level: thousands of levels
        overflow the stack and take the host down with it. A restore refuses blocks with more
        tags that could open an element than this (the one sure bound on how deep the parser
        goes), and trees that would hold more elements once every parameter has its own. */
    static constexpr int mostStateElements = 64;

    CorvanepluginAudioProcessor();
    ~CorvanepluginAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** A consistent copy of the latest frame's reading. [any thread, lock-free] */
    corvane::PitchReading latestReading() const noexcept { return publishedReading.load(); }

    /** The reading the window shows: the staged one while the screenshot run stages its
        demonstration (displayOverride 2), else the latest. [any thread, lock-free] */
    corvane::PitchReading shownReading() const noexcept;

    /** A consistent copy of the pitch history. [any thread, lock-free] */
    corvane::PitchHistory latestHistory() const noexcept { return publishedHistory.load(); }

    /** The host's sample rate, 0 before prepareToPlay. [any thread] */
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }

    /** Frames analysed since construction. [any thread] */
    int getAnalysedFrameCount() const noexcept { return analysedFrames.load(); }

    // The parameter tree: four choice parameters. [message thread; attachments]
    juce::AudioProcessorValueTreeState parameters;

private:
    // [audio thread writes, analysis thread reads] samples of the analysed channel.
    juce::AbstractFifo sampleFifo { fifoCapacity };
    std::vector<float> fifoBuffer;

    // [audio thread] notes held on the MIDI input, the working root, the channel analysed last.
    std::bitset<128> heldNotes;
    int rootNote = defaultRootNote;
    int analysedChannel = 0;

    // [analysis thread] framing, detection and tracking of the captured samples.
    corvane::FrameAnalyser analyser;

    // [analysis thread writes, any thread reads]
    corvane::SequencedRecord<corvane::PitchReading> publishedReading;
    corvane::SequencedRecord<corvane::PitchHistory> publishedHistory;

public:
    /** A staged display instead of the live analysis, for the screenshot run. 0: none, the
        live records are shown. Not 0: the plot draws overrideHistory and the editor shows the
        input as loud enough; 2 (what the screenshot run sets) also puts the staged reading's
        marker and lit row in place of the latest reading. The history is written first, then
        this value (release); readers load the value first (acquire).
        [message thread writes, editor and OpenGL thread read] */
    std::atomic<int> displayOverride { 0 };
    /** [message thread writes before displayOverride, OpenGL thread reads after it] */
    corvane::PitchHistory overrideHistory;

    /** Seconds the plot renderer busy-waits after each frame, to profile a loaded machine.
        [set once by the constructor, OpenGL thread reads] */
    double profileSpinSeconds = 0.0;

    // The parameters' raw values (the choice index as a float). [any thread]
    std::atomic<float>* tuningSystemValue = nullptr;
    std::atomic<float>* scaleValue = nullptr;
    std::atomic<float>* displayRangeValue = nullptr;
    std::atomic<float>* noteSpellingValue = nullptr;

    /** The root as every other thread sees it; always within lowestRootNote..highestRootNote.
        Written only by the audio thread, once per block. */
    std::atomic<int> latchedRootNote { defaultRootNote };

    /** A root note to put in force at the next block, -1 for none. [state restore writes,
        audio thread takes] */
    std::atomic<int> rootNoteRequest { -1 };

    /** Semitones still to add to the root; writers add to it. [message thread adds, audio
        thread takes] */
    std::atomic<int> rootStepRequest { 0 };

    /** 0 = Normal, 1 = Big. [message thread] */
    std::atomic<int> windowSize { 0 };

    /** 0 = main input, 1 = side-chain. [message thread writes, audio thread reads] */
    std::atomic<int> audioInputSource { 0 };

    /** Whether the output carries the input, unchanged, or silence. A plug-in always passes its
        input through; in the standalone app the input is a microphone and the output the
        speakers, so there it starts silent and follows the app's monitoring setting.
        [set by the constructor, then the message thread; audio thread reads] */
    std::atomic<bool> passesInputThrough { true };

    /** The latest frame's corvane::InputLevel. [analysis thread writes, editor reads] */
    std::atomic<int> inputLevel { static_cast<int> (corvane::InputLevel::silent) };

private:
    // [prepareToPlay writes (the host's choice of thread), any thread reads]
    std::atomic<double> currentSampleRate { 0.0 };
    // [analysis thread counts, any thread reads]
    std::atomic<int> analysedFrames { 0 };

public:
    // Plot settings the renderer reads. [any thread]
    std::atomic<float> historySeconds { 7.25f };
    std::atomic<float> inTuneCents { corvane::inTuneWindowCents };
    std::atomic<float> litBandScale { 1.1f };

private:
    // Runs useTimeSlice. [started by the constructor, stopped by the destructor]
    juce::TimeSliceThread analysisThread { "Corvane analysis" };

    int useTimeSlice() override;
    corvane::FrameAnalyser::Settings currentAnalysisSettings() const noexcept;
    void publish (const corvane::FrameAnalyser::FrameResult& result) noexcept;
    void publishInitialReading() noexcept;

    void maintainRootNote (const juce::MidiBuffer& midi) noexcept;
    void applyMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void captureInput (const juce::AudioBuffer<float>& buffer) noexcept;
    void writeToFifo (const float* samples, int numSamples) noexcept;
    void writeSilenceToFifo (int numSamples) noexcept;

    void readProfileSwitch();
    int rootToSave() const noexcept;

    // Lets the tests stop the analysis thread and drive the framing step by step.
    friend struct ProcessorTestAccess;

    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanepluginAudioProcessor)
};
