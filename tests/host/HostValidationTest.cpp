// What a host does to a plug-in over a session, through the built VST3 and JUCE's VST3
// hosting: many instances, state saved and restored and parameters automated while audio runs,
// bus layouts, sample rates and block sizes changed, the editor opened and closed during
// playback. Throughout, the audio must pass through unchanged.
#include "GuiTestSupport.h"
#include "host/Vst3Bundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Scans the bundle afresh on each call and creates the plug-in only if the scan finds exactly one
// type; any other count gives null. The error text is dropped, so a failed creation also reaches
// the caller as a bare null, and each test checks for that before using the result.
std::unique_ptr<juce::AudioPluginInstance> loadInstance (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, corvaneVst3Bundle());
    if (types.size() != 1)
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

// Builds the whole layout from two channel counts. The output takes the main count too, so main
// input and output match. A side-chain count of 0 adds a disabled bus instead of leaving it out,
// which keeps the side-chain at input index 1. Any count other than 0 or 1 becomes stereo.
juce::AudioProcessor::BusesLayout layoutOf (int mainChannels, int sidechainChannels)
{
    const auto set = [] (int channels)
    {
        return channels == 0   ? juce::AudioChannelSet::disabled()
               : channels == 1 ? juce::AudioChannelSet::mono()
                               : juce::AudioChannelSet::stereo();
    };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set (mainChannels));
    layout.inputBuses.add (set (sidechainChannels));
    layout.outputBuses.add (set (mainChannels));
    return layout;
}

/** Runs one block of a voice-like signal (and a note-on now and then) and tells whether the
    main output is exactly the main input. */
class BlockRunner
{
public:
    // No copy of the input is kept: the expected output is computed again from signalAt with the
    // same channel and sample numbers, so an exact float comparison is valid. It stops at the
    // first difference. An empty block has nothing to compare and returns true.
    bool runBlock (juce::AudioProcessor& plugin, int numSamples)
    {
        // One buffer carries both input and output, so it needs the larger of the two counts. With
        // stereo main and stereo side-chain that is max (4, 2) = 4 channels.
        const auto numChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        // The last argument keeps the existing allocation when a block is shorter. Old samples may
        // remain in it, which does no harm because the loops below write every one.
        buffer.setSize (numChannels, numSamples, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, signalAt (ch, position + i));
        position += numSamples;

        midi.clear();
        // The counter goes up for empty blocks too, as it stands left of the &&, but an empty
        // block gets no note because it has no sample 0 to place it on. Notes lie between 48 and
        // 71: block 7 plays 55, block 14 plays 62, block 28 plays 52.
        if (++blocks % 7 == 0 && numSamples > 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + blocks % 24, 0.7f), 0);

        plugin.processBlock (buffer, midi);

        // Main output channels share their index with the main inputs at the front of the buffer.
        // Side-chain channels follow after them and are not compared.
        const auto outputs = plugin.getTotalNumOutputChannels();
        for (int ch = 0; ch < outputs; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (buffer.getSample (ch, i) != signalAt (ch, position - numSamples + i))
                    return false;
        return true;
    }

private:
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    // Already moved past the current block by the time the output is checked, hence the
    // subtraction of numSamples there. It keeps counting over layout and rate changes, so the
    // signal never starts again within one runner.
    juce::int64 position = 0;
    int blocks = 0;

    // Has to depend on nothing but its arguments, since runBlock calls it once to fill and once to
    // check. The first sine grows with the channel, 0.4, 0.5, 0.6, 0.7 for channels 0 to 3, so
    // swapped channels or a side-chain copied to the output would show up as a difference.
    static float signalAt (int channel, juce::int64 sample)
    {
        const auto t = static_cast<double> (sample);
        return static_cast<float> ((0.4 + 0.1 * channel) * std::sin (0.0288 * t) + 0.1 * std::sin (0.0577 * t));
    }
};

/** A host's audio thread: runs blocks of the given lengths until stopped, and notes whether
    every block passed through unchanged. */
class PlaybackThread
{
public:
    // The thread starts inside the constructor and holds a reference to the plug-in, so the
    // plug-in must outlive this object. The tests ensure that by declaring the plug-in first. The
    // length function is copied, but it is called on the new thread.
    PlaybackThread (juce::AudioProcessor& plugin, std::function<int (int block)> blockLength, int pauseMs = 0)
        : thread (
              [this, &plugin, blockLength, pauseMs]
              {
                  // Lives on the audio thread alone, so its buffer and position need no locking.
                  BlockRunner runner;
                  while (! stopping)
                  {
                      // A failed block does not end the loop. The flag is only ever cleared, so
                      // one bad block anywhere in the run is still visible after stop(), and
                      // playback goes on loading the plug-in meanwhile.
                      if (! runner.runBlock (plugin, blockLength (blocks)))
                          passedThrough = false;
                      ++blocks;
                      // With a pause of 0 the blocks follow each other as fast as the plug-in
                      // handles them, not at the pace of real playback.
                      if (pauseMs > 0)
                          std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
                  }
              })
    {
    }

    // Covers a test that leaves early through a failed ASSERT: destroying a std::thread that is
    // still joinable would end the whole process.
    ~PlaybackThread() { stop(); }

    // May be called more than once. After the first join the thread is no longer joinable, so the
    // destructor's call does nothing further. Once this returns, no block is in progress and the
    // counters are final.
    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> passedThrough { true };

private:
    std::atomic<bool> stopping { false };
    // Must stay the last member. Members are built in declaration order, and the thread reads the
    // atomics above as soon as it starts.
    std::thread thread;
};

juce::MemoryBlock saveState (juce::AudioProcessor& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioProcessor& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Linux lists one directory entry per live thread here; the names starting with a dot are "." and
// "..", not threads. Returns 0 if the directory cannot be opened.
int threadsInThisProcess()
{
    int count = 0;
    if (auto* directory = opendir ("/proc/self/task"))
    {
        while (const auto* entry = readdir (directory))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir (directory);
    }
    return count;
}
} // namespace

TEST (HostValidation, ManyInstancesComeAndGoAndLeaveNoThreadBehind)
{
    // One instance first, so the module and the framework's own threads are up before counting.
    ASSERT_NE (loadInstance(), nullptr);
    testing_support::pumpMessagesFor (50);
    const auto threadsBefore = threadsInThisProcess();

    constexpr int rounds = 4, instancesAtOnce = 25;
    for (int round = 0; round < rounds; ++round)
    {
        // Declared inside the loop, so all 25 instances are destroyed at the end of each round and
        // the next round starts from none.
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        // One runner per instance, because each keeps its own place in the signal and its own
        // block count.
        std::vector<BlockRunner> runners (instancesAtOnce);
        for (int i = 0; i < instancesAtOnce; ++i)
        {
            instances.push_back (loadInstance());
            ASSERT_NE (instances.back(), nullptr) << "instance " << i << " of round " << round;
            instances.back()->prepareToPlay (48000.0, 256);
        }
        // Blocks are the outer loop, so the instances take turns and all 25 stay in use together
        // instead of running one after the other.
        for (int block = 0; block < 20; ++block)
            for (int i = 0; i < instancesAtOnce; ++i)
                ASSERT_TRUE (runners[static_cast<size_t> (i)].runBlock (*instances[static_cast<size_t> (i)], 256));
        for (auto& instance : instances)
            instance->releaseResources();
    }
    testing_support::pumpMessagesFor (50);

    EXPECT_EQ (threadsInThisProcess(), threadsBefore) << rounds * instancesAtOnce << " instances made and destroyed";
}

TEST (HostValidation, StateAndAutomationFromAnotherThreadWhileAudioRuns)
{
    auto plugin = loadInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256); // blocks of 64 to 224 samples below

    // Lengths repeat as 64, 104, 144, 184, 224, all below the 256 announced to prepareToPlay.
    PlaybackThread audio (*plugin, [] (int block) { return 64 + (block % 5) * 40; });

    // The message thread saves and restores while the test thread automates every parameter;
    // each restore puts back a state saved earlier in the run.
    auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 4);
    std::atomic<bool> stopAutomation { false };
    std::atomic<int> automationSteps { 0 };
    // No ASSERT may be placed between here and the join below. Unlike PlaybackThread, a plain
    // std::thread does not join itself, and returning from the test while it runs would terminate
    // the process.
    std::thread automation (
        [&]
        {
            // The fixed seed repeats the same parameter values on each run, though how they
            // interleave with audio and restores still varies.
            juce::Random random (3);
            while (! stopAutomation)
            {
                for (int p = 0; p < 4; ++p)
                    parameters[p]->setValueNotifyingHost (random.nextFloat());
                ++automationSteps;
                std::this_thread::yield();
            }
        });

    std::vector<juce::MemoryBlock> saved;
    // At least three seconds and a hundred restores, whichever takes longer (sanitizer builds
    // run several times slower).
    const auto start = juce::Time::getMillisecondCounter();
    juce::Random random (5);
    int restores = 0;
    // Goes on until both limits are met. The count must pass 100, so at least 101 restores are
    // made, which is what the EXPECT_GT on restores below needs.
    while (juce::Time::getMillisecondCounter() - start < 3000 || restores <= 100)
    {
        saved.push_back (saveState (*plugin));
        // Picks among all states so far, including the one just pushed. On the first pass there is
        // only that one, so index 0 is the sole choice.
        restoreState (*plugin, saved[static_cast<size_t> (random.nextInt (static_cast<int> (saved.size())))]);
        ++restores;
        testing_support::pumpMessagesFor (1);
    }
    // Automation ends before the audio does, so every automation step falls while blocks are being
    // processed.
    stopAutomation = true;
    automation.join();
    audio.stop();

    std::printf ("%d blocks processed while %d states were saved and restored and %d rounds of automation ran\n",
                 audio.blocks.load(), restores, automationSteps.load());
    EXPECT_TRUE (audio.passedThrough.load());
    EXPECT_GT (audio.blocks.load(), 1000);
    EXPECT_GT (automationSteps.load(), 1000);
    EXPECT_GT (restores, 100);

    // Quiet again, the last restore holds: each of the four parameters reads back as restored.
    restoreState (*plugin, saved.front());
    testing_support::pumpMessagesFor (20);
    const auto again = saveState (*plugin);
    restoreState (*plugin, again);
    testing_support::pumpMessagesFor (20);
    EXPECT_EQ (saveState (*plugin), again);
}

TEST (HostValidation, BusLayoutsChangeBetweenBlocks)
{
    auto plugin = loadInstance();
    ASSERT_NE (plugin, nullptr);
    BlockRunner runner;

    struct Layout
    {
        int main, sidechain;
    };
    // Starts and ends with the same layout, so the second pass also covers setting a layout that
    // is already in place.
    const Layout layouts[] = { { 2, 0 }, { 2, 2 }, { 2, 1 }, { 1, 0 }, { 1, 2 }, { 1, 1 }, { 2, 0 } };
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& layout : layouts)
        {
            SCOPED_TRACE (juce::String (layout.main) + " main, " + juce::String (layout.sidechain) + " side-chain");
            // The layout is changed only between releaseResources and prepareToPlay. Blocks run on
            // this same thread, so none can be under way during the change.
            plugin->releaseResources();
            ASSERT_TRUE (plugin->setBusesLayout (layoutOf (layout.main, layout.sidechain)));
            plugin->prepareToPlay (48000.0, 512);
            // For { 2, 1 } this is 3. The runner sizes its buffer from the same totals, so a wrong
            // count would make its blocks meaningless.
            ASSERT_EQ (plugin->getTotalNumInputChannels(), layout.main + layout.sidechain);
            for (int block = 0; block < 10; ++block)
                ASSERT_TRUE (runner.runBlock (*plugin, 512));
        }
    }

    // A layout the plug-in refuses leaves the one it had.
    auto refused = layoutOf (2, 0);
    // Mono in with stereo out, side-chain disabled. The last layout accepted above was { 2, 0 },
    // so two input channels afterwards show that nothing of the refused one was taken over; a mono
    // main input would give 1.
    refused.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (plugin->setBusesLayout (refused));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
}

TEST (HostValidation, EverySampleRateAndBlockSize)
{
    auto plugin = loadInstance();
    ASSERT_NE (plugin, nullptr);
    BlockRunner runner;

    int blocksRun = 0;
    for (const auto rate : { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (const auto maximumBlock : { 1, 2, 3, 64, 127, 512, 1000, 4096, 8192 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks up to " + juce::String (maximumBlock));
            plugin->releaseResources();
            plugin->prepareToPlay (rate, maximumBlock);
            // Hosts may hand any length up to the maximum, and now and then an empty block.
            for (const auto length : { maximumBlock, 0, std::max (1, maximumBlock / 3), 1, maximumBlock })
            {
                ASSERT_TRUE (runner.runBlock (*plugin, length));
                ++blocksRun;
            }
        }
    }
    // Nine rates, nine block sizes and five lengths make 405 blocks, which confirms that no
    // combination was skipped.
    EXPECT_EQ (blocksRun, 9 * 9 * 5);
}

TEST (HostValidation, EditorOpensAndClosesWhileAudioRuns)
{
    auto plugin = loadInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    PlaybackThread audio (
        *plugin, [] (int) { return 256; }, 2);

    constexpr int openings = 15;
    for (int i = 0; i < openings; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        testing_support::pumpMessagesFor (60);
        // The processor remembers its open editor, and createEditorIfNeeded hands back that one
        // while it is remembered. It must be told before the editor is deleted, or the next
        // opening would get a dangling pointer instead of a new window.
        plugin->editorBeingDeleted (editor.get());
        editor = nullptr;
        testing_support::pumpMessagesFor (5);
    }
    audio.stop();

    EXPECT_TRUE (audio.passedThrough.load());
    // Fifteen openings ask for more than 150 blocks, so a playback thread blocked by the editor
    // work would fail here even if each block it did run was correct.
    EXPECT_GT (audio.blocks.load(), openings * 10) << "audio kept running";
}

TEST (HostValidation, StateSavedInOneInstanceRestoresInAnotherByteForByte)
{
    auto first = loadInstance();
    auto second = loadInstance();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    first->prepareToPlay (48000.0, 512);
    second->prepareToPlay (48000.0, 512);

    // Away from every default: all four parameters, and a root latched by a played note.
    auto& parameters = first->getParameters();
    for (int p = 0; p < 4; ++p)
        parameters[p]->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    // The note reaches the plug-in only through processBlock, so a block has to run before the
    // state is saved.
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, 0.8f), 0);
    first->processBlock (buffer, midi);
    testing_support::pumpMessagesFor (20);

    const auto saved = saveState (*first);
    // If both states were already equal, the comparison after the restore would prove nothing.
    EXPECT_NE (saved, saveState (*second)) << "the first instance's state differs from a fresh one";
    restoreState (*second, saved);
    // Without this the second instance would be played note 67 itself, and its root could match
    // without having been restored.
    midi.clear();
    second->processBlock (buffer, midi); // the restored root comes into force at the next block
    testing_support::pumpMessagesFor (20);
    EXPECT_EQ (saveState (*second), saved);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ (second->getParameters()[p]->getValue(), 1.0f) << second->getParameters()[p]->getName (50);
}
