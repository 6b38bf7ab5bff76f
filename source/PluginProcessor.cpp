#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "devtools/DeveloperSwitches.h"
#include "presentation/StagedDemonstration.h"
#include "processor/ScopedDenormalFlush.h"
#include "processor/YardstickState.h"
#include "theory/ChoiceIndex.h"

#include <algorithm>

namespace
{
namespace settings = corvane::settings;

// The view carries its own length and need not end in a null character, so both go to the string.
juce::String stringOf (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

// The parameter's value is the index of a label, so the order of the declared choices is part of
// what a stored or automated value means. The 1 is the version hint that JUCE keeps with a
// parameter's ID.
std::unique_ptr<juce::AudioParameterChoice> makeChoice (const settings::ChoiceParameter& declared)
{
    juce::StringArray labels;
    for (const auto* choice : declared.choices)
        labels.add (choice);
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { stringOf (declared.id), 1 },
                                                         stringOf (declared.name), std::move (labels),
                                                         declared.defaultIndex);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order of this list is the order in which the host sees the parameters.
    for (const auto* declared : settings::allChoiceParameters)
        layout.add (makeChoice (*declared));
    return layout;
}

// Looks the value up by name once, so that later reads from other threads are plain atomic loads
// without a string search. The atomic holds the index itself, not the 0..1 value: the third choice
// reads as 2.0, which choiceFromIndex turns into an enumerator. An ID that is not in the layout
// gives a null pointer.
std::atomic<float>* rawValueOf (juce::AudioProcessorValueTreeState& parameters,
                                const settings::ChoiceParameter& declared)
{
    return parameters.getRawParameterValue (stringOf (declared.id));
}

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

//==============================================================================
CorvanepluginAudioProcessor::CorvanepluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stringOf (settings::stateType), createParameterLayout())
    , tuningSystemValue (rawValueOf (parameters, settings::tuningSystem))
    , scaleValue (rawValueOf (parameters, settings::scale))
    , displayRangeValue (rawValueOf (parameters, settings::displayRange))
    , noteSpellingValue (rawValueOf (parameters, settings::noteSpelling))
    , analysis (*this, initialReading(), inputLevel)
{
    // A plug-in leaves the host's signal as it is. The standalone app starts without pass-through,
    // which also keeps a microphone from feeding back through the speakers.
    passesInputThrough = wrapperType != wrapperType_Standalone;
    // The yardstick has to learn of a changed tuning system even when no editor is open, so the
    // processor listens for it itself.
    parameters.addParameterListener (stringOf (settings::tuningSystem.id), this);
    // Started in the constructor's body, when the members are complete, because the analysis was
    // given a reference to this object.
    analysis.start();
    readProfileSwitch();
}

CorvanepluginAudioProcessor::~CorvanepluginAudioProcessor()
{
    // Done while the tree still exists, so that it cannot call back into a processor that is being
    // taken apart.
    parameters.removeParameterListener (stringOf (settings::tuningSystem.id), this);
}

// Registered for the tuning system alone, so neither the ID nor the value has to be looked at.
void CorvanepluginAudioProcessor::parameterChanged (const juce::String&, float)
{
    // Any thread, the audio thread included when a host automates it: only counts the change.
    yardstick.tuningSystemChanged();
}

// The spelling parameter is only an input: the yardstick turns it into the naming in force. Code
// that writes note names should ask here and not read the parameter.
corvane::NoteNaming CorvanepluginAudioProcessor::noteNaming() const noexcept
{
    return yardstick.naming (corvane::choiceFromIndex<corvane::NoteSpelling> (noteSpellingValue));
}

corvane::review::TakeSettings CorvanepluginAudioProcessor::settingsInForce() const
{
    return corvane::review::TakeSettings::of (musicalSettings(), yardstick.choice());
}

// Called from the constructor's initialiser list to seed the analysis, so it may use only members
// already built by then. It needs the two raw value pointers, which therefore have to be declared
// before the analysis.
corvane::PitchReading CorvanepluginAudioProcessor::initialReading() const noexcept
{
    corvane::PitchReading reading;
    reading.tuningSystem = corvane::choiceFromIndex<corvane::TuningSystem> (tuningSystemValue);
    reading.scale = corvane::choiceFromIndex<corvane::Scale> (scaleValue);
    reading.rootNote = defaultRootNote;
    return reading;
}

// The switch is in milliseconds and the field in seconds, so 5 becomes 0.005. Without a positive
// number the field keeps its initial value.
void CorvanepluginAudioProcessor::readProfileSwitch()
{
    if (const auto milliseconds = DeveloperSwitches::positiveNumber (DeveloperSwitches::profileSpinMs))
        profileSpinSeconds = *milliseconds / 1000.0;
}

//==============================================================================
corvane::MusicalSettings CorvanepluginAudioProcessor::musicalSettings() const noexcept
{
    return { latchedRootNote.load(),
             corvane::choiceFromIndex<corvane::Scale> (scaleValue),
             corvane::choiceFromIndex<corvane::TuningSystem> (tuningSystemValue),
             yardstick.yardstick(),
             noteNaming(),
             getHighestNote() };
}

PlotSource::Choices CorvanepluginAudioProcessor::plotChoices() const noexcept
{
    return { musicalSettings(), corvane::choiceFromIndex<corvane::DisplayRange> (displayRangeValue) };
}

PlotSource::Settings CorvanepluginAudioProcessor::plotSettings() const noexcept
{
    return { historySeconds.load(), inTuneCents.load(), litBandScale.load(), profileSpinSeconds };
}

// Values from the panel and from a restored project come through here, so a note outside the
// permitted range ends up at the nearer limit. Relaxed order is enough, because the number stands
// alone and announces no other data.
void CorvanepluginAudioProcessor::setHighestNote (int midiNote) noexcept
{
    highestNote.store (std::clamp (midiNote, corvane::highestNoteChoices.first, corvane::highestNoteChoices.last),
                       std::memory_order_relaxed);
}

// A staged reading is computed from the current root, tuning system and scale, so it keeps
// following the controls while the live analysis is ignored.
corvane::PitchReading CorvanepluginAudioProcessor::shownReading() const noexcept
{
    if (displayOverride.load (std::memory_order_acquire) == DisplayOverride::staged)
        return corvane::stagedReading (latchedRootNote.load(),
                                       corvane::choiceFromIndex<corvane::TuningSystem> (tuningSystemValue),
                                       corvane::choiceFromIndex<corvane::Scale> (scaleValue));
    return latestReading();
}

// The fixed history is used under every override, whereas shownReading() leaves the live reading
// only for the staged one.
corvane::PitchHistory CorvanepluginAudioProcessor::shownHistory() const noexcept
{
    if (displayOverride.load (std::memory_order_acquire) != DisplayOverride::none)
        return overrideHistory;
    return latestHistory();
}

//==============================================================================
void CorvanepluginAudioProcessor::applyDefaultSettings()
{
    // Goes through the host notification, so the host and the attached controls follow, as they
    // would after a change by hand.
    for (const auto* declared : settings::allChoiceParameters)
        if (auto* parameter = parameters.getParameter (stringOf (declared->id)))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (declared->defaultIndex)));

    audioInputSource = AudioInputSource::main;
    setHighestNote (corvane::defaultHighestNote);
    // Takes the same route as a loaded project, with a state that holds no properties. It comes
    // after the parameters because setting the tuning system can reach the yardstick through
    // parameterChanged.
    YardstickState::restore (juce::ValueTree (stringOf (settings::stateType)), yardstick);
}

// Turns text into a state and restores the yardstick from it as if it came from a project. "a=1;
// b=2" gives property a the value 1 and b the value 2, with the spaces trimmed. A piece without an
// equals sign is skipped, and only the first sign splits, so "a=1=2" gives a the value "1=2".
void CorvanepluginAudioProcessor::stageYardstick (std::string_view attributes)
{
    juce::ValueTree state (stringOf (settings::stateType));
    for (const auto& pair : juce::StringArray::fromTokens (juce::String (stringOf (attributes)), ";", ""))
        if (pair.containsChar ('='))
            state.setProperty (pair.upToFirstOccurrenceOf ("=", false, false).trim(),
                               pair.fromFirstOccurrenceOf ("=", false, false).trim(), nullptr);
    YardstickState::restore (state, yardstick);
}

bool CorvanepluginAudioProcessor::isDisplayStaged() const noexcept
{
    return displayOverride.load (std::memory_order_acquire) == DisplayOverride::staged;
}

void CorvanepluginAudioProcessor::stageDisplay (const corvane::PitchHistory& history) noexcept
{
    // The history is complete before the flag tells the renderer to read it.
    overrideHistory = history;
    // Pairs with the acquire loads in the getters: a thread that sees the new flag also sees the
    // finished copy.
    displayOverride.store (DisplayOverride::staged, std::memory_order_release);
}

//==============================================================================
const juce::String CorvanepluginAudioProcessor::getName() const
{
    return "Corvane";
}

void CorvanepluginAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Besides informing the analysis, a rate above zero tells setAppAudioHook that playback has
    // been prepared.
    currentSampleRate.store (sampleRate);
    if (auto* hook = appAudioHook.load())
        hook->prepareToPlay (sampleRate, maximumBlockSize);
}

// A new hook is prepared before it is published, so the audio thread does not meet it unprepared
// once a rate is known. Without a rate yet, prepareToPlay does it later. A block already running
// when the pointer is replaced goes on with the old hook, which therefore has to outlive that
// block; nullptr takes the hook away.
void CorvanepluginAudioProcessor::setAppAudioHook (corvane::AppAudioHook* hook) noexcept
{
    if (hook != nullptr && currentSampleRate.load() > 0.0)
        hook->prepareToPlay (currentSampleRate.load(), getBlockSize());
    appAudioHook.store (hook);
}

// prepareToPlay allocates nothing here, so there is nothing to give back. The sample rate is kept,
// and a hook set afterwards is prepared with it.
void CorvanepluginAudioProcessor::releaseResources() {}

double CorvanepluginAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool CorvanepluginAudioProcessor::acceptsMidi() const
{
    // Incoming MIDI reaches the root latch in maintainRootNote.
    return true;
}

bool CorvanepluginAudioProcessor::producesMidi() const
{
    return false;
}

bool CorvanepluginAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* CorvanepluginAudioProcessor::createEditor()
{
    // The caller takes ownership, as JUCE expects.
    return new CorvanepluginAudioProcessorEditor (*this);
}

bool CorvanepluginAudioProcessor::hasEditor() const
{
    return true;
}

int CorvanepluginAudioProcessor::getNumPrograms()
{
    // One program, although there are none to choose from, because some hosts cope badly with
    // zero; the program methods below do nothing.
    return 1;
}

int CorvanepluginAudioProcessor::getCurrentProgram()
{
    return 0;
}

void CorvanepluginAudioProcessor::setCurrentProgram (int) {}

const juce::String CorvanepluginAudioProcessor::getProgramName (int)
{
    return {};
}

void CorvanepluginAudioProcessor::changeProgramName (int, const juce::String&) {}

bool CorvanepluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.getMainOutputChannelSet();
    // A disabled main output is refused too, since an empty channel set is neither mono nor
    // stereo. Input and output have to match because the signal passes through in place: stereo to
    // stereo is accepted, mono to stereo is not.
    if (! isMonoOrStereo (mainOutput) || layouts.getMainInputChannelSet() != mainOutput)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        // The sidechain is only listened to, so it may be off, mono or stereo whatever the main
        // bus is.
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && ! isMonoOrStereo (sidechain))
            return false;
    }
    return true;
}

//==============================================================================
void CorvanepluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Holds until the end of the block, so it covers the capture and the hook's work as well.
    const ScopedDenormalFlush flushDenormals;

    const auto numSamples = buffer.getNumSamples();
    // Channels without an input behind them can arrive with leftover data, which would otherwise
    // be heard or handed on.
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Outside the check for samples below, so requests and MIDI also take effect in an empty
    // block.
    maintainRootNote (midi);

    if (numSamples > 0)
        captureInput (buffer);

    // Loaded once, so both calls below go to the same hook even if the app replaces it in the
    // middle of a block.
    auto* hook = appAudioHook.load (std::memory_order_acquire);
    // The buffer also carries the sidechain's channels: with two stereo inputs it has four, and
    // the limit passes on only the first two.
    if (hook != nullptr)
        hook->inputArrived (buffer, std::min (getMainBusNumInputChannels(), buffer.getNumChannels()));

    // Has to follow the capture and inputArrived, which both read the input from this same buffer,
    // and precede addToOutput, whose sound it would erase.
    if (! passesInputThrough.load (std::memory_order_relaxed))
        buffer.clear();

    if (hook != nullptr)
        hook->addToOutput (buffer, std::min (getMainBusNumOutputChannels(), buffer.getNumChannels()));
}

// Brings the root up to date for one block: a requested note and steps first, then the block's
// MIDI events in their order. A value of -1 means no note was asked for and 0 means no steps;
// taking a request puts that marker back, so it is applied once.
void CorvanepluginAudioProcessor::maintainRootNote (const juce::MidiBuffer& midi) noexcept
{
    // A locked exchange costs as much as the rest of a small block, so each request is
    // looked at first and taken only when there is one. A request stored just after the look
    // is taken at the next block, as it would be had it come a moment later.
    const auto requested = rootNoteRequest.load (std::memory_order_relaxed) == -1 ? -1 : rootNoteRequest.exchange (-1);
    const auto steps = rootStepRequest.load (std::memory_order_relaxed) == 0 ? 0 : rootStepRequest.exchange (0);
    rootLatch.applyRequests (requested, steps);

    for (const auto metadata : midi)
        rootLatch.applyMidiEvent (metadata.data, metadata.numBytes);

    // Readers need only the value, not an order with other memory: a release store is a plain
    // move, where the default would be a locked exchange on every block.
    latchedRootNote.store (rootLatch.root(), std::memory_order_release);
}

// Picks the channels of the selected bus out of the shared buffer. A bus that does not exist, is
// disabled or has no channels in this buffer counts as silence.
void CorvanepluginAudioProcessor::captureInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto busIndex = audioInputSource.load() == AudioInputSource::sidechain ? 1 : 0;

    int firstChannel = 0;
    int numChannels = 0;
    if (busIndex < getBusCount (true))
    {
        if (const auto* bus = getBus (true, busIndex); bus != nullptr && bus->isEnabled())
        {
            // The buses lie one after the other in the buffer: beside a stereo main input, the
            // sidechain starts at channel 2.
            firstChannel = getChannelIndexInProcessBlockBuffer (true, busIndex, 0);
            // Limited to what the buffer really holds. A stereo bus starting at channel 2 of a
            // three-channel buffer gives one channel; a start at or past the end gives zero or
            // less, which is treated as silence below.
            numChannels = std::min (bus->getNumberOfChannels(), buffer.getNumChannels() - firstChannel);
        }
    }

    // Silence of the same length is sent instead of nothing, so the analysis receives as many
    // samples as the block has, with or without a connected input.
    if (numChannels <= 0)
        analysis.captureSilence (buffer.getNumSamples());
    else
        analysis.capture (buffer.getArrayOfReadPointers() + firstChannel, numChannels, buffer.getNumSamples());
}

//==============================================================================
corvane::FrameAnalyser::Settings CorvanepluginAudioProcessor::currentAnalysisSettings() const noexcept
{
    return { musicalSettings(), currentSampleRate.load() };
}

//==============================================================================
void CorvanepluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes the parameters into the tree and copies it under the tree's lock; the
    // settings go onto the copy only, so saving never changes the live tree.
    auto state = parameters.copyState();
    // A restored root waits for the audio thread's next block, but it is already the project's
    // root: a host that saves right after loading (its engine stopped, or an undo snapshot)
    // must get it back, not the root it replaced.
    StateBlock::store (state, settings::latchedRootNote,
                       corvane::RootNoteLatch::rootToSave (rootNoteRequest.load(), latchedRootNote.load()));
    // The enumerators are saved as plain numbers, so their values belong to the saved format and
    // must not be renumbered.
    StateBlock::store (state, settings::windowSize, static_cast<int> (windowSize.load()));
    StateBlock::store (state, settings::audioInputSource, static_cast<int> (audioInputSource.load()));
    YardstickState::store (state, yardstick);
    StateBlock::storeUnlessDefault (state, settings::highestNote, getHighestNote());

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void CorvanepluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that yields no valid state ends the call here, before anything has been touched, so
    // the current settings stay in force.
    const auto state = StateBlock::read (data, sizeInBytes, getParameters());
    if (! state.isValid())
        return;
    parameters.replaceState (state);

    // The root belongs to the audio thread, which puts the request in force at its next block.
    rootNoteRequest.store (StateBlock::restoredSetting (state, settings::latchedRootNote));
    windowSize.store (static_cast<WindowSize> (StateBlock::restoredSetting (state, settings::windowSize)));
    const auto restoredSource =
        static_cast<AudioInputSource> (StateBlock::restoredSetting (state, settings::audioInputSource));
    // A project saved with the sidechain selected falls back to the main input where no sidechain
    // is offered: the editor hides the switch there, so the user could not change back.
    audioInputSource.store (offersSidechainInput() ? restoredSource : AudioInputSource::main);
    // After the parameters: a restored tuning system clears the tuning in force, and the
    // restored tuning then holds under it.
    YardstickState::restore (state, yardstick);
    // Passes through the same limits as a note chosen in the panel.
    setHighestNote (StateBlock::restoredSetting (state, settings::highestNote));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point through which JUCE's wrappers create an instance; the caller owns the
    // result.
    return new CorvanepluginAudioProcessor();
}
