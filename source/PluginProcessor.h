#pragma once

#include "analysis/PitchReading.h"
#include "app/shell/AppProcessor.h"
#include "devtools/DemonstrationStage.h"
#include "plot/PlotSource.h"
#include "presentation/Layout.h"
#include "processor/AnalysisPipeline.h"
#include "processor/AppAudioHook.h"
#include "processor/PluginSettings.h"
#include "processor/RootNoteLatch.h"
#include "processor/StateBlock.h"
#include "processor/YardstickSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in: passes audio through unchanged (the standalone app only while monitoring is
    on), captures one input channel for the pitch analysis, keeps the root note, and publishes
    what the analysis finds for the editor and the plot. The work is done by its parts: the
    AnalysisPipeline (FIFO, analysis thread, published records), the RootNoteLatch and the
    StateBlock checks; the plot reads it through PlotSource, the screenshot run stages its
    demonstration through DemonstrationStage.

    Threads: the host's audio thread runs processBlock; the pipeline's "Corvane analysis"
    thread analyses; the message thread runs the editor and state save/restore; the OpenGL
    thread reads the published records. Nothing here takes a lock on the audio thread. */
class CorvanepluginAudioProcessor final : public juce::AudioProcessor,
                                          public PlotSource,
                                          public DemonstrationStage,
                                          public corvane::app::AppProcessor,
                                          private AnalysisPipeline::SettingsSource,
                                          private juce::AudioProcessorValueTreeState::Listener
{
public:
    using WindowSize = corvane::settings::WindowSize;
    using AudioInputSource = corvane::settings::AudioInputSource;
    using DisplayOverride = corvane::settings::DisplayOverride;

    static constexpr int fifoCapacity = AnalysisPipeline::fifoCapacity;
    static constexpr int lowestRootNote = corvane::lowestRootNote;
    static constexpr int highestRootNote = corvane::highestRootNote;
    static constexpr int defaultRootNote = corvane::defaultRootNote;
    static constexpr int mostStateElements = StateBlock::mostStateElements;

    CorvanepluginAudioProcessor();
    ~CorvanepluginAudioProcessor() override;

    //==============================================================================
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

    //==============================================================================
    /** A consistent copy of the latest frame's reading, and of the pitch history.
        [any thread, lock-free] */
    corvane::PitchReading latestReading() const noexcept { return analysis.latestReading(); }
    corvane::PitchHistory latestHistory() const noexcept { return analysis.latestHistory(); }

    /** The host's sample rate, 0 before prepareToPlay. [any thread] */
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }

    /** Frames analysed since construction. [any thread] */
    int getAnalysedFrameCount() const noexcept { return analysis.analysedFrameCount(); }

    /** Installs what the standalone app does with the audio (nullptr removes it). A hook in
        place sees every block's input and adds to its output; it is told the sample rate now if
        the processor is prepared, and at every prepareToPlay. Before the hook goes away it must
        be removed while no block runs (stop the audio first): the audio thread uses it without
        a lock. Plug-ins never have one. [message thread] */
    void setAppAudioHook (corvane::AppAudioHook* hook) noexcept override;

    /** The analysis, for tests that drive it by hand. */
    AnalysisPipeline& getAnalysisPipeline() noexcept { return analysis; }

    // PlotSource [any thread, lock-free]
    Choices plotChoices() const noexcept override;
    Settings plotSettings() const noexcept override;
    double analysisSampleRate() const noexcept override { return getCurrentSampleRate(); }
    /** The staged reading while the screenshot run stages its demonstration
        (DisplayOverride::staged), else the latest. */
    corvane::PitchReading shownReading() const noexcept override;
    /** overrideHistory while any override is on, else the latest. */
    corvane::PitchHistory shownHistory() const noexcept override;

    // corvane::app::AppProcessor: what the standalone app reads and changes
    corvane::review::TakeSettings settingsInForce() const override;
    corvane::Yardstick yardstickInForce() const override { return yardstick.yardstick(); }
    void passInputThrough (bool shouldPass) noexcept override { passesInputThrough = shouldPass; }

    // DemonstrationStage [message thread]
    bool runsAsStandaloneApp() const noexcept override { return wrapperType == wrapperType_Standalone; }
    double stageSampleRate() const noexcept override { return getCurrentSampleRate(); }
    int stageRootNote() const noexcept override { return latchedRootNote.load(); }
    void requestRootSteps (int semitones) noexcept override { rootStepRequest.fetch_add (semitones); }
    void applyDefaultSettings() override;
    void stageYardstick (std::string_view attributes) override;
    bool isDisplayStaged() const noexcept override;
    void stageDisplay (const corvane::PitchHistory& history) noexcept override;

    //==============================================================================
    // The parameter tree: the choice parameters of corvane::settings. [message thread; attachments]
    juce::AudioProcessorValueTreeState parameters;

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

    /** [message thread] */
    std::atomic<WindowSize> windowSize { WindowSize::normal };

    /** Whether the side-chain can be chosen as the analysed input: in a host, which feeds the
        plug-in's side-chain bus. The standalone app runs on the computer's audio devices,
        which never feed it, so there the side-chain would only ever be silence: it always
        analyses its main input and ignores a restored side-chain choice. [any thread] */
    bool offersSidechainInput() const noexcept { return wrapperType != wrapperType_Standalone; }

    /** Always AudioInputSource::main unless offersSidechainInput().
        [message thread writes, audio thread reads] */
    std::atomic<AudioInputSource> audioInputSource { AudioInputSource::main };

    /** Whether the output carries the input, unchanged, or silence. A plug-in always passes its
        input through; in the standalone app the input is a microphone and the output the
        speakers, so there it starts silent and follows the app's monitoring setting.
        [set by the constructor, then the message thread; audio thread reads] */
    std::atomic<bool> passesInputThrough { true };

    /** The latest frame's corvane::InputLevel. [analysis thread writes, editor reads] */
    std::atomic<int> inputLevel { static_cast<int> (corvane::InputLevel::silent) };

    /** A staged display instead of the live analysis, for the screenshot run. The history is
        written first, then this value (release); readers load the value first (acquire).
        [message thread writes, editor and OpenGL thread read] */
    std::atomic<DisplayOverride> displayOverride { DisplayOverride::none };
    /** [message thread writes before displayOverride, OpenGL thread reads after it] */
    corvane::PitchHistory overrideHistory;

    /** Seconds the plot renderer busy-waits after each frame, to profile a loaded machine.
        [set once by the constructor, OpenGL thread reads] */
    double profileSpinSeconds = 0.0;

    /** The reference pitch, the tuning that replaces the tuning system, the transposition and
        the spelling for the key (see corvane::YardstickSettings for its threads). A change of
        the tuning system parameter clears the tuning. */
    corvane::YardstickSettings yardstick;

    /** How notes are named now: the note spelling parameter with the yardstick's naming.
        [any thread] */
    corvane::NoteNaming noteNaming() const noexcept;

    /** The musical settings in force, as one value: what the analysis, the plot and a recorded
        take's settings are all built from. [any thread, lock-free, allocation-free] */
    corvane::MusicalSettings musicalSettings() const noexcept;
    /** The highest note the detector listens for, a MIDI note within
        corvane::highestNoteChoices: C6 (the default) to C8. A note outside them is taken as
        the nearest choice. The analysis lowers it where the sample rate cannot carry it
        (corvane::highestNoteCarried), without changing the setting. Saved in the state only
        when not at its default. [any thread, lock-free] */
    void setHighestNote (int midiNote) noexcept;
    int getHighestNote() const noexcept { return highestNote.load (std::memory_order_relaxed); }

    // Plot settings the renderer reads. [any thread]
    std::atomic<float> historySeconds { corvane::settings::historySeconds };
    std::atomic<float> inTuneCents { corvane::inTuneWindowCents };
    std::atomic<float> litBandScale { corvane::litRowScale };

private:
    // [prepareToPlay writes (the host's choice of thread), any thread reads]
    std::atomic<double> currentSampleRate { 0.0 };

    // A MIDI note rather than a frequency: the choices are notes, the state keeps whole numbers
    // like the other settings, and a note compares exactly. [message thread writes, analysis
    // and OpenGL threads read]
    std::atomic<int> highestNote { corvane::defaultHighestNote };

    // [audio thread]
    corvane::RootNoteLatch rootLatch;

    // [message thread writes, audio thread reads]
    std::atomic<corvane::AppAudioHook*> appAudioHook { nullptr };

    // Declared last: its thread stops before anything it reads goes away.
    AnalysisPipeline analysis;

    corvane::FrameAnalyser::Settings currentAnalysisSettings() const noexcept override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    corvane::PitchReading initialReading() const noexcept;
    void maintainRootNote (const juce::MidiBuffer& midi) noexcept;
    void captureInput (const juce::AudioBuffer<float>& buffer) noexcept;
    void readProfileSwitch();

    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<WindowSize>::is_always_lock_free);
    static_assert (std::atomic<AudioInputSource>::is_always_lock_free);
    static_assert (std::atomic<DisplayOverride>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanepluginAudioProcessor)
};
