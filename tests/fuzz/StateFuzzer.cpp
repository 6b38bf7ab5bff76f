// Any bytes a host could hand setStateInformation: a saved project from another version, a
// damaged file, or plain garbage. A restore must leave every setting within its range, and
// whatever state it leaves must save and restore again into a second instance unchanged.
#include "PluginProcessor.h"

#include "GuiTestSupport.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

struct Instances
{
    juce::ScopedJuceInitialiser_GUI juce;
    CorvanepluginAudioProcessor restored, copy;
};

Instances* instances = nullptr;

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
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
    require (processor.windowSize.load() == 0 || processor.windowSize.load() == 1);
    require (processor.audioInputSource.load() == 0 || processor.audioInputSource.load() == 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& restored = instances->restored;
    auto& copy = instances->copy;

    restored.setStateInformation (data, static_cast<int> (std::min<std::size_t> (size, INT_MAX)));
    requireSettingsInRange (restored);

    const auto saved = save (restored);
    copy.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    requireSettingsInRange (copy);
    require (save (copy) == saved);

    // Parameter changes post messages; deliver them, as a host's message loop would.
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
    return 0;
}
