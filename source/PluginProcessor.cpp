#include "PluginProcessor.h"

#include "DeveloperSwitches.h"
#include "PluginEditor.h"
#include "ScopedDenormalFlush.h"
#include "analysis/ChannelChoice.h"
#include "presentation/StagedDemonstration.h"
#include "theory/ChoiceIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace
{
constexpr auto stateType = "CorvaneState";

// How the framework names an attribute that holds a binary value.
constexpr auto binaryAttributePrefix = "base64:";

constexpr int emptyFifoWaitMs = 5;

template <size_t N>
juce::StringArray choiceLabels (const std::array<const char*, N>& names)
{
    juce::StringArray labels;
    for (const auto* name : names)
        labels.add (name);
    return labels;
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name, juce::StringArray labels,
                                                        int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, std::move (labels),
                                                         defaultIndex);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeChoice ("tuningSystem", "Tuning System", choiceLabels (corvane::tuningSystemNames), 0));
    layout.add (makeChoice ("scale", "Scale", choiceLabels (corvane::scaleNames), 1));
    layout.add (makeChoice ("displayRange", "Display Range", choiceLabels (corvane::displayRangeNames), 0));
    layout.add (makeChoice ("noteSpelling", "Note Spelling", juce::StringArray { "Flats", "Sharps" }, 0));
    return layout;
}

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

/** A stored setting: its default when absent, when outside [lowest, highest] or not a number. */
int restoredSetting (const juce::ValueTree& tree, const char* name, int lowest, int highest, int fallback)
{
    if (! tree.hasProperty (name))
        return fallback;

    // Read as whole-number switches are: the way atoi reads, without its overflow.
    const auto value = DeveloperSwitches::leadingInteger (tree.getProperty (name).toString().toRawUTF8());
    return value >= lowest && value <= highest ? value : fallback;
}
/** The text of a state block as the framework's reader takes it: after the magic number and the
    length field, cut to the shorter of the length field and the data, and ending at a zero byte
    as its parser does. Empty when the reader takes no text at all. */
std::string_view stateText (const void* data, int sizeInBytes) noexcept
{
    if (sizeInBytes <= 8)
        return {};
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return {};
    const auto text = std::string_view (static_cast<const char*> (data) + 8,
                                        static_cast<size_t> (std::min (sizeInBytes - 8, length)));
    return text.substr (0, text.find ('\0'));
}

/** Whether the framework's XML parser can read a text without harm. It recurses once per level
    of nesting, so thousands of levels overflow the stack; it loops forever on text after a
    processing instruction inside an element; and a document type would let entities expand into
    more of either. What it makes of quotes, comments and entities around a tag differs from any
    simple reading, so only a count bounds the nesting for sure: an element can start only at a
    '<' not followed by '/', '!' or '?', and each such '<' starts one at most. So: no more such
    tags than the limit, no processing instruction after the first of them, and no declaration but
    comments and CDATA. */
bool isSafeToParse (std::string_view text, int mostElementTags) noexcept
{
    int elementTags = 0;
    for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at + 1))
    {
        const auto rest = text.substr (at);
        const auto next = rest.size() > 1 ? rest[1] : '\0';
        if (next == '?' && elementTags > 0)
            return false;
        if (next == '!' && rest.substr (0, 4) != "<!--" && rest.substr (0, 9) != "<![CDATA[")
            return false;
        if (next != '?' && next != '!' && next != '/' && ++elementTags > mostElementTags)
            return false;
    }
    return true;
}

/** The continuation bytes a UTF-8 lead byte (0xc2 to 0xf4) promises, and the range its first
    continuation byte must fall in: narrower than 0x80..0xbf where the wider range would let in
    an overlong form, a surrogate or a code point beyond U+10FFFF. */
struct Utf8Lead
{
    int continuations;
    unsigned char firstLowest, firstHighest;
};

std::optional<Utf8Lead> utf8Lead (unsigned char byte) noexcept
{
    if (byte >= 0xc2 && byte <= 0xdf)
        return Utf8Lead { 1, 0x80, 0xbf };
    if (byte == 0xe0)
        return Utf8Lead { 2, 0xa0, 0xbf };
    if (byte == 0xed)
        return Utf8Lead { 2, 0x80, 0x9f };
    if (byte >= 0xe1 && byte <= 0xef)
        return Utf8Lead { 2, 0x80, 0xbf };
    if (byte == 0xf0)
        return Utf8Lead { 3, 0x90, 0xbf };
    if (byte >= 0xf1 && byte <= 0xf3)
        return Utf8Lead { 3, 0x80, 0xbf };
    if (byte == 0xf4)
        return Utf8Lead { 3, 0x80, 0x8f };
    return std::nullopt;
}

/** Whether a text is well-formed UTF-8: every sequence complete, each continuation byte one
    (0x80..0xbf), nothing overlong, no surrogate, nothing beyond U+10FFFF. The framework's
    decoders trust a lead byte's promise of continuation bytes, and not all of them in the same
    way: on a damaged text the parser's steps fall out of line with the text and read past its
    end. Its own check only weighs each sequence as one number, so it lets lead bytes pass where
    continuation bytes belong. */
bool isWellFormedUtf8 (std::string_view text) noexcept
{
    for (size_t i = 0; i < text.size();)
    {
        if (static_cast<unsigned char> (text[i]) < 0x80)
        {
            ++i; // a state is nearly all ASCII
            continue;
        }
        const auto lead = utf8Lead (static_cast<unsigned char> (text[i]));
        if (! lead || text.size() - i - 1 < static_cast<size_t> (lead->continuations))
            return false;
        for (int k = 1; k <= lead->continuations; ++k)
        {
            const auto byte = static_cast<unsigned char> (text[i + static_cast<size_t> (k)]);
            const auto lowest = k == 1 ? lead->firstLowest : static_cast<unsigned char> (0x80);
            const auto highest = k == 1 ? lead->firstHighest : static_cast<unsigned char> (0xbf);
            if (byte < lowest || byte > highest)
                return false;
        }
        i += 1 + static_cast<size_t> (lead->continuations);
    }
    return true;
}

/** Whether every binary value in an element tree declares a size its text can hold. The
    framework reads an attribute named "base64:name" as a block of the size written before the
    first '.' of its value, and allocates that size before it decodes a character: a negative size
    asks for all the memory there is, a huge one for gigabytes. A text of n characters encodes no
    more than n bytes (six bits each). */
bool areBinarySizesPlausible (const juce::XmlElement& element)
{
    // Attributes are reached by index only, each a walk along a list: a block with thousands of
    // them costs millions of steps, so the tree is walked only when the text names a binary value.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (! element.getAttributeName (i).startsWith (binaryAttributePrefix))
            continue;
        const auto& value = element.getAttributeValue (i);
        const auto dot = value.indexOfChar ('.');
        const auto size = dot < 0 ? 0 : value.substring (0, dot).getIntValue();
        if (size < 0 || size > value.length() - dot - 1)
            return false;
    }
    for (const auto* child : element.getChildIterator())
        if (! areBinarySizesPlausible (*child))
            return false;
    return true;
}

/** Whether no element of a restored tree holds a property twice. XML allows an attribute once
    per element, but the framework's reader keeps every copy (and reads "base64:name" as "name"
    too); its lookups then find the first copy and its writer keeps the last, so such a block
    would restore one setting and save another. */
bool hasNoRepeatedProperty (const juce::ValueTree& tree)
{
    // Names are pooled: one address per distinct name.
    std::vector<const void*> names;
    names.reserve (static_cast<size_t> (tree.getNumProperties()));
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back (tree.getPropertyName (i).getCharPointer().getAddress());
    std::sort (names.begin(), names.end(), std::less<>());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return false;

    return std::all_of (tree.begin(), tree.end(), [] (const auto& child) { return hasNoRepeatedProperty (child); });
}

/** Elements in a tree. */
int elementsIn (const juce::ValueTree& tree)
{
    int elements = 1;
    for (const auto& child : tree)
        elements += elementsIn (child);
    return elements;
}

/** Whether a child of the root names the parameter in its "id" property, the way the framework
    finds each parameter's element when a tree is put in force. */
bool namesParameter (const juce::ValueTree& tree, const juce::String& parameterId)
{
    return std::any_of (tree.begin(), tree.end(),
                        [&parameterId] (const auto& child)
                        { return child.getProperty ("id").toString() == parameterId; });
}

/** Elements a restored tree holds once put in force: the framework then gives each parameter no
    child names an element of its own. These are what a save writes, one tag each. */
int elementsOnceInForce (const juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    auto elements = elementsIn (tree);
    for (const auto* parameter : parameters)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            if (! namesParameter (tree, withId->paramID))
                ++elements;
    return elements;
}

/** The tree a state block holds; an invalid tree for a block that is not ours, or one damaged in
    a way that the framework's reader or a save and restore of its settings would not survive. */
juce::ValueTree readStateTree (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);
    if (! isWellFormedUtf8 (text) || ! isSafeToParse (text, CorvanepluginAudioProcessor::mostStateElements))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType))
        return {};

    const auto namesBinaryValue = text.find (binaryAttributePrefix) != std::string_view::npos;
    if (namesBinaryValue && ! areBinarySizesPlausible (*xml))
        return {};

    auto state = juce::ValueTree::fromXml (*xml);
    return hasNoRepeatedProperty (state) ? state : juce::ValueTree();
}
} // namespace

//==============================================================================
CorvanepluginAudioProcessor::CorvanepluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stateType, createParameterLayout())
    , fifoBuffer (static_cast<size_t> (fifoCapacity), 0.0f)
{
    tuningSystemValue = parameters.getRawParameterValue ("tuningSystem");
    scaleValue = parameters.getRawParameterValue ("scale");
    displayRangeValue = parameters.getRawParameterValue ("displayRange");
    noteSpellingValue = parameters.getRawParameterValue ("noteSpelling");

    passesInputThrough = wrapperType != wrapperType_Standalone;
    publishInitialReading();

    analysisThread.startThread (juce::Thread::Priority::normal);
    analysisThread.addTimeSliceClient (this, 0);

    readProfileSwitch();
}

CorvanepluginAudioProcessor::~CorvanepluginAudioProcessor()
{
    // Waits for a running analysis call to return before anything it uses goes away.
    analysisThread.removeTimeSliceClient (this);
    analysisThread.stopThread (2000);
}

void CorvanepluginAudioProcessor::publishInitialReading() noexcept
{
    corvane::PitchReading reading;
    reading.tuningSystem = corvane::choiceFromIndex<corvane::TuningSystem> (tuningSystemValue);
    reading.scale = corvane::choiceFromIndex<corvane::Scale> (scaleValue);
    reading.rootNote = defaultRootNote;
    publishedReading.store (reading);
}

corvane::PitchReading CorvanepluginAudioProcessor::shownReading() const noexcept
{
    if (displayOverride.load (std::memory_order_acquire) == 2)
        return corvane::stagedReading (latchedRootNote.load(),
                                       corvane::choiceFromIndex<corvane::TuningSystem> (tuningSystemValue),
                                       corvane::choiceFromIndex<corvane::Scale> (scaleValue));
    return latestReading();
}

void CorvanepluginAudioProcessor::readProfileSwitch()
{
    if (const auto milliseconds = DeveloperSwitches::positiveNumber (DeveloperSwitches::profileSpinMs))
        profileSpinSeconds = *milliseconds / 1000.0;
}

//==============================================================================
const juce::String CorvanepluginAudioProcessor::getName() const
{
    return "Corvane";
}

void CorvanepluginAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (sampleRate);
}

void CorvanepluginAudioProcessor::releaseResources() {}

double CorvanepluginAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool CorvanepluginAudioProcessor::acceptsMidi() const
{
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
    return new CorvanepluginAudioProcessorEditor (*this);
}

bool CorvanepluginAudioProcessor::hasEditor() const
{
    return true;
}

int CorvanepluginAudioProcessor::getNumPrograms()
{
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
    if (! isMonoOrStereo (mainOutput) || layouts.getMainInputChannelSet() != mainOutput)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && ! isMonoOrStereo (sidechain))
            return false;
    }
    return true;
}

//==============================================================================
void CorvanepluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ScopedDenormalFlush flushDenormals;

    const auto numSamples = buffer.getNumSamples();
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    maintainRootNote (midi);

    if (numSamples > 0)
        captureInput (buffer);

    if (! passesInputThrough.load (std::memory_order_relaxed))
        buffer.clear();
}

void CorvanepluginAudioProcessor::maintainRootNote (const juce::MidiBuffer& midi) noexcept
{
    // A locked exchange costs as much as the rest of a small block, so each request is
    // looked at first and taken only when there is one. A request stored just after the look
    // is taken at the next block, as it would be had it come a moment later.
    const auto requested = rootNoteRequest.load (std::memory_order_relaxed) == -1 ? -1 : rootNoteRequest.exchange (-1);
    if (requested >= lowestRootNote && requested <= highestRootNote)
        rootNote = requested;

    if (const auto step = rootStepRequest.load (std::memory_order_relaxed) == 0 ? 0 : rootStepRequest.exchange (0);
        step != 0)
    {
        // Widened so that any number of queued clicks clamps instead of overflowing.
        const auto stepped = static_cast<long long> (rootNote) + step;
        rootNote = static_cast<int> (std::clamp<long long> (stepped, lowestRootNote, highestRootNote));
    }

    // Requests come first so that a note played in the same block has the last word.
    for (const auto metadata : midi)
        applyMidiEvent (metadata.data, metadata.numBytes);

    // Readers need only the value, not an order with other memory: a release store is a plain
    // move, where the default would be a locked exchange on every block.
    latchedRootNote.store (rootNote, std::memory_order_release);
}

void CorvanepluginAudioProcessor::applyMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return;

    const auto kind = data[0] & 0xf0;
    const auto number = static_cast<int> (data[1]);
    const auto velocity = data[2];

    if (kind == 0x90 && velocity > 0 && number < 128)
    {
        // The first note played from silence latches the root; notes added while it is held
        // leave it alone.
        const auto note = static_cast<size_t> (number);
        if (! heldNotes.test (note))
        {
            if (heldNotes.none())
                rootNote = std::clamp (number, lowestRootNote, highestRootNote);
            heldNotes.set (note);
        }
    }
    else if ((kind == 0x80 || kind == 0x90) && number < 128)
    {
        heldNotes.reset (static_cast<size_t> (number));
    }
    else if (kind == 0xb0 && (number == 120 || number == 123))
    {
        heldNotes.reset();
    }
}

void CorvanepluginAudioProcessor::captureInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto busIndex = audioInputSource.load() == 1 ? 1 : 0;

    int firstChannel = 0;
    int numChannels = 0;
    if (busIndex < getBusCount (true))
    {
        if (const auto* bus = getBus (true, busIndex); bus != nullptr && bus->isEnabled())
        {
            firstChannel = getChannelIndexInProcessBlockBuffer (true, busIndex, 0);
            numChannels = std::min (bus->getNumberOfChannels(), buffer.getNumChannels() - firstChannel);
        }
    }

    const auto numSamples = buffer.getNumSamples();
    if (numChannels <= 0)
    {
        writeSilenceToFifo (numSamples);
        return;
    }

    const auto* const* channels = buffer.getArrayOfReadPointers() + firstChannel;
    analysedChannel = corvane::chooseAnalysedChannel (channels, numChannels, numSamples, analysedChannel);
    writeToFifo (channels[analysedChannel], numSamples);
}

void CorvanepluginAudioProcessor::writeToFifo (const float* samples, int numSamples) noexcept
{
    // When the FIFO is full the newest audio is dropped, never the oldest.
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    sampleFifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    std::copy_n (samples, size1, fifoBuffer.data() + start1);
    std::copy_n (samples + size1, size2, fifoBuffer.data() + start2);
    sampleFifo.finishedWrite (size1 + size2);
}

void CorvanepluginAudioProcessor::writeSilenceToFifo (int numSamples) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    sampleFifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    std::fill_n (fifoBuffer.data() + start1, size1, 0.0f);
    std::fill_n (fifoBuffer.data() + start2, size2, 0.0f);
    sampleFifo.finishedWrite (size1 + size2);
}

//==============================================================================
int CorvanepluginAudioProcessor::useTimeSlice()
{
    const auto pending = sampleFifo.getNumReady();
    if (pending == 0)
        return emptyFifoWaitMs;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    sampleFifo.prepareToRead (std::min (pending, analyser.samplesToCompleteFrame()), start1, size1, start2, size2);
    analyser.gather (fifoBuffer.data() + start1, size1);
    analyser.gather (fifoBuffer.data() + start2, size2);
    sampleFifo.finishedRead (size1 + size2);

    if (analyser.isFrameComplete())
        publish (analyser.analyse (currentAnalysisSettings()));
    return 0;
}

corvane::FrameAnalyser::Settings CorvanepluginAudioProcessor::currentAnalysisSettings() const noexcept
{
    corvane::FrameAnalyser::Settings settings;
    settings.rootNote = latchedRootNote.load();
    settings.tuningSystem = corvane::choiceFromIndex<corvane::TuningSystem> (tuningSystemValue);
    settings.scale = corvane::choiceFromIndex<corvane::Scale> (scaleValue);
    settings.sampleRate = currentSampleRate.load();
    return settings;
}

void CorvanepluginAudioProcessor::publish (const corvane::FrameAnalyser::FrameResult& result) noexcept
{
    inputLevel.store (static_cast<int> (result.inputLevel));
    publishedReading.store (result.reading);
    publishedHistory.store (analyser.history());
    analysedFrames.fetch_add (1);
}

//==============================================================================
void CorvanepluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes the parameters into the tree and copies it under the tree's lock; the
    // settings go onto the copy only, so saving never changes the live tree.
    auto state = parameters.copyState();
    state.setProperty ("latchedRootNote", rootToSave(), nullptr);
    state.setProperty ("windowSize", windowSize.load(), nullptr);
    state.setProperty ("audioInputSource", audioInputSource.load(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

int CorvanepluginAudioProcessor::rootToSave() const noexcept
{
    // A restored root waits for the audio thread's next block, but it is already the project's
    // root: a host that saves right after loading (its engine stopped, or an undo snapshot)
    // must get it back, not the root it replaced. Once the audio thread has taken the request,
    // the latched root holds it and whatever steps or notes came after.
    const auto pending = rootNoteRequest.load();
    return pending >= lowestRootNote && pending <= highestRootNote ? pending : latchedRootNote.load();
}

void CorvanepluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    // A state with more elements than a restore takes would save into a block that no restore
    // takes, its own included.
    const auto state = readStateTree (data, sizeInBytes);
    if (! state.isValid() || elementsOnceInForce (state, getParameters()) > mostStateElements)
        return;
    parameters.replaceState (state);

    // The root belongs to the audio thread, which puts the request in force at its next block.
    rootNoteRequest.store (
        restoredSetting (state, "latchedRootNote", lowestRootNote, highestRootNote, defaultRootNote));
    windowSize.store (restoredSetting (state, "windowSize", 0, 1, 0));
    audioInputSource.store (restoredSetting (state, "audioInputSource", 0, 1, 0));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvanepluginAudioProcessor();
}
