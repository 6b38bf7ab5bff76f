// Any bytes a host could hand setStateInformation: a saved project from another version, a
// damaged file, or plain garbage. A restore must leave every setting within its range and no
// element nested deeper than the reader's limit; a block it refuses must change nothing; and
// whatever state it takes must save and restore into a second instance with the same settings
// and the same root.
//
// Each input is tried on an instance with a fresh one's settings. Were the state of an earlier
// input kept, every refused input after a restore of thousands of elements would save and
// restore those thousands again: most of the time would go to inputs other than the one run,
// and a finding would hang on the inputs before it. A refused input leaves the fresh state,
// whose round trip is checked once at the start, so only the inputs a restore takes go through
// the second instance.
#include "PluginProcessor.h"

#include "GuiTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& processor, const void* data, std::size_t size)
{
    processor.setStateInformation (data, static_cast<int> (std::min<std::size_t> (size, INT_MAX)));
}

void requireSettingsInRange (CorvanepluginAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        require (choice != nullptr);
        require (choice->getIndex() >= 0 && choice->getIndex() < choice->choices.size());
    }
    const auto root = processor.rootNoteRequest.load();
    require (root == -1 || (root >= CorvanepluginAudioProcessor::lowestRootNote &&
                            root <= CorvanepluginAudioProcessor::highestRootNote));
    require (static_cast<int> (processor.windowSize.load()) == 0 ||
             static_cast<int> (processor.windowSize.load()) == 1);
    require (static_cast<int> (processor.audioInputSource.load()) == 0 ||
             static_cast<int> (processor.audioInputSource.load()) == 1);
    require (corvane::highestNoteChoices.contains (processor.getHighestNote()));
}

/** Levels of elements in a tree, the root being one. */
int depthOf (const juce::ValueTree& tree)
{
    int deepestChild = 0;
    for (const auto& child : tree)
        deepestChild = std::max (deepestChild, depthOf (child));
    return deepestChild + 1;
}

/** Everything a restore puts in force at once, to compare two instances by. */
std::vector<int> settingsOf (CorvanepluginAudioProcessor& processor)
{
    std::vector<int> settings;
    for (auto* parameter : processor.getParameters())
        settings.push_back (dynamic_cast<juce::AudioParameterChoice*> (parameter)->getIndex());
    settings.push_back (static_cast<int> (processor.windowSize.load()));
    settings.push_back (static_cast<int> (processor.audioInputSource.load()));
    settings.push_back (processor.getHighestNote());
    return settings;
}

/** What a restore has put in force must survive a save and a restore into the copy. Every save
    holds a root, so a copy that took the block has a request in range: one left at -1 would show
    a block the copy refused, though its other settings might match by chance. */
void requireRoundTrip (CorvanepluginAudioProcessor& restored, CorvanepluginAudioProcessor& copy)
{
    const auto saved = save (restored);
    copy.rootNoteRequest.store (-1);
    restore (copy, saved.getData(), saved.getSize());
    requireSettingsInRange (copy);
    require (settingsOf (copy) == settingsOf (restored));

    // A save writes the root that will be in force: a restored root still waiting for the next
    // block, else the latched one. The copy's request must be exactly that root.
    const auto pending = restored.rootNoteRequest.load();
    const auto rootInForce = pending != -1 ? pending : restored.latchedRootNote.load();
    require (copy.rootNoteRequest.load() == rootInForce);
}

class Instances
{
public:
    Instances()
    {
        makeFresh();
        requireRoundTrip (restored, copy);
    }

    void run (const std::uint8_t* data, std::size_t size)
    {
        if (! restoredIsFresh)
            makeFresh();

        restore (restored, data, size);
        requireSettingsInRange (restored);
        // A block that gets past the nesting check with deeper elements would, made larger,
        // overflow the parser's stack: this shows it long before it is large enough to.
        require (depthOf (restored.parameters.state) <= CorvanepluginAudioProcessor::mostStateElements);

        // A restore that takes a block always puts a root request in; one that refuses it must
        // leave the fresh state exactly as it was.
        restoredIsFresh = restored.rootNoteRequest.load() == -1;
        if (restoredIsFresh)
            require (restored.parameters.state.isEquivalentTo (freshTree) && settingsOf (restored) == freshSettings);
        else
            requireRoundTrip (restored, copy);

        // Parameter changes post messages; deliver them, as a host's message loop would.
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
        // Every name the parser meets stays in the framework's pool of names until it collects
        // them, every 30 seconds in a host. Collected after each input, the names of all the
        // inputs before no longer lengthen this one's lookups.
        juce::StringPool::getGlobalPool().garbageCollect();
    }

private:
    juce::ScopedJuceInitialiser_GUI juce;
    CorvanepluginAudioProcessor restored, copy;
    const juce::MemoryBlock freshState = save (restored);
    const std::vector<int> freshSettings = settingsOf (restored);
    juce::ValueTree freshTree;
    bool restoredIsFresh = false;

    /** Gives the restored instance a fresh one's settings: its saved state, and no root request
        waiting (no audio runs here, so the latched root is still the fresh one). */
    void makeFresh()
    {
        restore (restored, freshState.getData(), freshState.getSize());
        restored.rootNoteRequest.store (-1);
        // A copy flushes the parameters into the tree, as a save or the framework's timer would,
        // so the tree compares equal to it until something changes it.
        freshTree = restored.parameters.copyState();
        restoredIsFresh = true;
    }
};

Instances* instances = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    instances->run (data, size);
    return 0;
}
