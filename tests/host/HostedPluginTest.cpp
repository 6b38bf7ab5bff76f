// Loads the built VST3 bundle the way a host does, through JUCE's VST3 hosting, and checks the
// plug-in from the outside.
#include "host/Vst3Bundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The description is copied before creation, so the caller has it even when creating the instance
// fails; if the scan does not find exactly one type it is left untouched. The error check is an
// EXPECT, which reports the message but still returns, so callers must test the result for null.
std::unique_ptr<juce::AudioPluginInstance> loadCorvane (juce::PluginDescription* descriptionOut = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, corvaneVst3Bundle());
    if (types.size() != 1)
        return nullptr;

    if (descriptionOut != nullptr)
        *descriptionOut = *types[0];

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// The side-chain bus is present in both cases, enabled or disabled, so the plug-in is always
// offered two inputs and one output.
juce::AudioProcessor::BusesLayout stereoLayout (bool sidechainEnabled)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (sidechainEnabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

TEST (HostedPlugin, IdentityAndBuses)
{
    juce::PluginDescription description;
    auto plugin = loadCorvane (&description);
    ASSERT_NE (plugin, nullptr) << "could not load " << corvaneVst3Bundle();

    EXPECT_EQ (description.name, "Corvane");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.version, CORVANE_VERSION);
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Corvane");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    // These two are ASSERTs because the lines below use the buses by index; with fewer buses
    // getBus would give a null pointer.
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (stereoLayout (true)));
    // Only the main input is changed, leaving mono in against stereo out.
    // checkBusesLayoutSupported just asks, so the plug-in keeps its current layout.
    auto monoInStereoOut = stereoLayout (false);
    monoInStereoOut.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoInStereoOut));
}

TEST (HostedPlugin, FourChoiceParametersWithTheirChoicesAndDefaults)
{
    auto plugin = loadCorvane();
    ASSERT_NE (plugin, nullptr);

    struct Expected
    {
        const char* name;
        int numChoices;
        int defaultIndex;
        juce::StringArray someChoices; // index 0, the default, the last
    };
    // Rows are in the plug-in's parameter order, as they are matched by index. Each needs exactly
    // three texts, since entries 0, 1 and 2 are all read below.
    const Expected expected[] = {
        { "Tuning System", 2, 0, { "Equal Temperament", "Equal Temperament", "Just Intonation" } },
        { "Scale", 26, 1, { "Chromatic", "Major", "Bebop Dominant" } },
        { "Display Range", 3, 0, { "Two Octaves", "Two Octaves", "Two Half Octaves" } },
        { "Note Spelling", 2, 0, { "Flats", "Flats", "Sharps" } },
    };

    // The VST3 wrapper may add a bypass parameter of its own; ours come first, in order.
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto& e = expected[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getNumSteps(), e.numChoices);
        EXPECT_TRUE (parameter->isAutomatable());

        // Spreads the choices evenly over 0 to 1. Scale has 26, so its default index 1 becomes 1 /
        // 25 = 0.04, and its last index 25 becomes 1. A parameter needs at least two choices here,
        // or the division would be by zero.
        const auto toNormalised = [&] (int index)
        { return static_cast<float> (index) / static_cast<float> (e.numChoices - 1); };
        // The tolerance allows for float rounding on the way through the host. It is far below the
        // smallest gap between two choices, 0.04, so a neighbouring choice cannot pass.
        EXPECT_NEAR (parameter->getDefaultValue(), toNormalised (e.defaultIndex), 1.0e-6);
        EXPECT_NEAR (parameter->getValue(), toNormalised (e.defaultIndex), 1.0e-6);
        EXPECT_EQ (parameter->getText (toNormalised (0), 100), e.someChoices[0]);
        EXPECT_EQ (parameter->getText (toNormalised (e.defaultIndex), 100), e.someChoices[1]);
        EXPECT_EQ (parameter->getText (toNormalised (e.numChoices - 1), 100), e.someChoices[2]);
    }
}

TEST (HostedPlugin, StateCarriesTheParameterIds)
{
    auto plugin = loadCorvane();
    ASSERT_NE (plugin, nullptr);

    // The host wraps the plug-in's own block, base64-encoded, in an XML document of its own.
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    // First of two layers. The result is null when the block is not in JUCE's binary XML form. The
    // component pointer taken below belongs to this document, so the wrapper must stay alive while
    // it is used.
    const auto wrapper =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    ASSERT_NE (wrapper, nullptr);
    const auto* component = wrapper->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (component->getAllSubText()));
    // Second layer: the decoded bytes are again XML in the same binary form, this time the
    // plug-in's own document.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CorvaneState");
    EXPECT_EQ (xml->getStringAttribute ("latchedRootNote"), "60");

    // Two StringArrays are equal only if their order matches too, so this fixes the order in which
    // the ids are saved. That order is alphabetical and differs from the parameter order checked
    // in the test above.
    juce::StringArray ids;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        ids.add (child->getStringAttribute ("id"));
    EXPECT_EQ (ids, juce::StringArray ({ "displayRange", "noteSpelling", "scale", "tuningSystem" }));
}

TEST (HostedPlugin, AudioPassesThroughBitExact)
{
    // Each pass loads a new instance, so nothing from the run without side-chain carries over to
    // the one with it.
    for (const bool sidechain : { false, true })
    {
        SCOPED_TRACE (sidechain ? "side-chain enabled" : "side-chain disabled");
        auto plugin = loadCorvane();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->setBusesLayout (stereoLayout (sidechain)));
        plugin->prepareToPlay (48000.0, 512);

        const auto numChannels = sidechain ? 4 : 2;
        // An enabled stereo side-chain adds two input channels, giving 4. The buffer below is
        // sized from the same number.
        ASSERT_EQ (plugin->getTotalNumInputChannels(), numChannels);

        // Seeded once per pass and shared by its 20 blocks, so the noise differs from block to
        // block but a failure can be repeated.
        juce::Random random (7);
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> buffer (numChannels, 512);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
            // processBlock writes its output over the input, and the noise cannot be computed
            // again afterwards, so the original is kept for the comparison.
            const juce::AudioBuffer<float> input (buffer);

            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 10);
            plugin->processBlock (buffer, midi);

            // Only the two main channels are checked. With the side-chain on, channels 2 and 3 are
            // input only and have no output to match.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i))
                        << "channel " << ch << " sample " << i;
        }
        plugin->releaseResources();
    }
}

//==============================================================================
// Every environment lookup in this process, the loaded plug-in's included, comes through here,
// so a test can tell which variables the plug-in asked for.
#include <atomic>
#include <cstring>

extern char** environ;

namespace
{
// Atomic because a lookup may come from any thread. Both counters are set up at compile time, so
// they are valid even if something calls getenv before the program's other globals are built.
std::atomic<int> screenshotVariableReads { 0 };
std::atomic<int> windowSizeVariableReads { 0 };
} // namespace

// Defined with C linkage in the test program, it takes the place of the C library's function. It
// therefore cannot pass the call on to getenv, which would be itself, and searches the environment
// directly. Each lookup is counted whether or not the variable is set.
extern "C" char* getenv (const char* name)
{
    if (std::strcmp (name, "CORVANE_SCREENSHOT_OUT") == 0)
        ++screenshotVariableReads;
    if (std::strcmp (name, "CORVANE_WINDOW_SIZE") == 0)
        ++windowSizeVariableReads;

    const auto length = std::strlen (name);
    // The '=' test rejects longer names with the same beginning: looking for PATH, the entry
    // PATHEXT=x matches four characters but has 'E' next. The index stays inside the entry because
    // length characters have already matched. The pointer returned leads into the environment
    // itself, so it holds only until that variable changes.
    for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp (*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

TEST (HostedPlugin, NeverReadsTheScreenshotSwitch)
{
    // Set before the plug-in is loaded, so a lookup at any point of its life would find a path to
    // write to.
    setenv ("CORVANE_SCREENSHOT_OUT", "/tmp/corvane-must-not-appear.png", 1);
    unsetenv ("CORVANE_WINDOW_SIZE");
    auto plugin = loadCorvane();
    ASSERT_NE (plugin, nullptr);

    // A project saved with the Big window: a screenshot request would force Normal.
    const std::string state =
        R"(<?xml version="1.0" encoding="UTF-8"?> <CorvaneState latchedRootNote="60" windowSize="1" audioInputSource="0"/>)";
    juce::MemoryOutputStream block;
    // Puts together by hand the form that getXmlFromBinary reads: a marker, the length, the text
    // and a closing zero byte. The length counts the text alone, without the zero.
    block.writeInt (0x21324356);
    block.writeInt (static_cast<int> (state.size()));
    block.write (state.data(), state.size());
    block.writeByte (0);

    // The host hands it over inside its own wrapper, the component's block base64-encoded.
    juce::MemoryBlock hostState;
    // The new instance's own state serves as a template, so everything in the host's document
    // apart from the component's block stays as the host wrote it.
    plugin->getStateInformation (hostState);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    ASSERT_NE (wrapper, nullptr);
    auto* component = wrapper->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    // The old text must go first. addTextElement only appends, and the two base64 strings would
    // otherwise be read back as one.
    component->deleteAllTextElements();
    component->addTextElement (block.getMemoryBlock().toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*wrapper, hostState);
    plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

    // Cleared after loading and restoring, so the counts below cover the opening of the editor and
    // the time it is shown.
    screenshotVariableReads = 0;
    windowSizeVariableReads = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // Runs the message loop for about 200 ms in total, so that work the editor puts off until
    // later also happens before the counts are read.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Shows that the replaced getenv does see the plug-in's calls. Without it, a count of zero on
    // the next line could simply mean that nothing was being observed.
    EXPECT_GT (windowSizeVariableReads.load(), 0) << "the plug-in's own lookups are seen here";
    EXPECT_EQ (screenshotVariableReads.load(), 0);
    EXPECT_EQ (editor->getWidth(), 1400);
    EXPECT_EQ (editor->getHeight(), 940);

    // The editor goes before the plug-in it belongs to. The file is looked for only after both are
    // gone, so one written while closing would be noticed as well.
    editor = nullptr;
    plugin = nullptr;
    unsetenv ("CORVANE_SCREENSHOT_OUT");
    EXPECT_FALSE (juce::File ("/tmp/corvane-must-not-appear.png").exists());
}

namespace
{
/** The plug-in's own state inside a VST3 host's document, as an XML element; and back. */
std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostState)
{
    const auto wrapper =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock state;
    if (! state.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
}

// Replaces the plug-in's block in a copy of the host's document and leaves hostState itself alone.
// Nothing is checked for null, so hostState must be one that pluginStateIn has already read
// successfully, as the test below makes sure.
juce::MemoryBlock hostStateWith (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginState)
{
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (pluginState, block);
    auto* component = wrapper->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
    return result;
}
} // namespace

TEST (HostedPlugin, TheYardstickSurvivesTheHostsStateRoundTrip)
{
    auto plugin = loadCorvane();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock defaults;
    plugin->getStateInformation (defaults);
    auto state = pluginStateIn (defaults);
    ASSERT_NE (state, nullptr);
    EXPECT_FALSE (state->hasAttribute ("referencePitch")) << "nothing at the defaults";

    const std::pair<const char*, const char*> yardstick[] = {
        { "referencePitch", "415.3" }, { "temperament", "Kirnberger III" },
        { "tuningAnchor", "Eb" },      { "transposition", "-3" },
        { "spellForKey", "1" },
    };
    for (const auto& [key, value] : yardstick)
        state->setAttribute (key, value);

    auto restored = loadCorvane();
    ASSERT_NE (restored, nullptr);
    const auto block = hostStateWith (defaults, *state);
    restored->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    juce::MemoryBlock saved;
    restored->getStateInformation (saved);
    const auto savedState = pluginStateIn (saved);
    ASSERT_NE (savedState, nullptr);
    for (const auto& [key, value] : yardstick)
        EXPECT_EQ (savedState->getStringAttribute (key), value) << key;
}

//==============================================================================
#include "GuiTestSupport.h"
#include "XSession.h"

namespace
{
/** A host's plug-in window, as JUCE's own hosting makes one: the editor the host gets from the
    plug-in, in a window of the host's that follows the editor's size, with a title bar of its
    own, at the top left of the screen. */
struct HostWindow
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "Host", juce::Colours::black, 0, false };

    explicit HostWindow (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (26);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.addToDesktop();
        window.setVisible (true);
    }

    ~HostWindow()
    {
        testing_support::takeOffDesktop (window);
        window.clearContentComponent();
        editor = nullptr;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** Runs the message loop until the window has kept its size for a while. */
    void settle()
    {
        auto last = window.getBounds();
        for (int unchanged = 0, i = 0; unchanged < 20 && i < 500; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            unchanged = window.getBounds() == last ? unchanged + 1 : 0;
            last = window.getBounds();
        }
    }
};

std::unique_ptr<juce::AudioPluginInstance> loadCorvaneSavedBig()
{
    auto plugin = loadCorvane();
    if (plugin == nullptr)
        return nullptr;
    juce::MemoryBlock defaults;
    plugin->getStateInformation (defaults);
    auto state = pluginStateIn (defaults);
    state->setAttribute ("windowSize", 1);
    const auto block = hostStateWith (defaults, *state);
    plugin->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    return plugin;
}
} // namespace

// A project saved with the Big window, opened in a host on a screen smaller than the Big
// window: the whole window, its own "Big window" switch included, is on the screen, scaled to
// fit, and the project still says Big. On a screen where it fits it is 1400 x 940 as ever. The
// suite's own screen is large; the end-to-end tests run this on a 1366 x 768 one.
TEST (HostWindow, TheBigWindowFitsTheScreen)
{
    unsetenv ("CORVANE_WINDOW_SIZE");
    auto plugin = loadCorvaneSavedBig();
    ASSERT_NE (plugin, nullptr);
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    {
        HostWindow host (*plugin);
        ASSERT_NE (host.editor, nullptr);
        host.settle();
        auto& editor = *host.editor;
        SCOPED_TRACE ("a screen of " + userArea.toString().toStdString() + ", the host's window " +
                      host.window.getBounds().toString().toStdString());

        if (userArea.getWidth() >= 1400 && userArea.getHeight() >= 940 + 26)
        {
            EXPECT_EQ (editor.getWidth(), 1400) << "nothing changes where Big fits";
            EXPECT_EQ (editor.getHeight(), 940);
        }
        else
        {
            EXPECT_TRUE (userArea.contains (host.window.getBounds())) << "the whole window on the screen";
            EXPECT_GE (host.window.getHeight(), userArea.getHeight() - 10) << "as large as fits";
            EXPECT_GT (editor.getWidth(), 900) << "the Big window, not the Normal one";
            EXPECT_NEAR (static_cast<double> (editor.getWidth()) / editor.getHeight(), 1400.0 / 940.0, 0.01)
                << "the Big window scaled, not cut";
        }

        // The Big window's own switch, on at the foot of its column, as the screen shows it: the
        // thumb's centre in the switch at (14, 856), 222 x 24, is 34 - 18.5 - 6.5 px in from its
        // right end and 3 + 2.5 + 6.5 px down.
        const auto scale = static_cast<float> (editor.getWidth()) / 1400.0f;
        const auto thumb = editor.getScreenPosition() +
                           juce::Point<int> (juce::roundToInt (227.0f * scale), juce::roundToInt (868.0f * scale));
        testing_support::XSession x (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
        ASSERT_TRUE (x.isOpen());
        const auto shot = x.grab (juce::Rectangle<int> (thumb.x - 6, thumb.y - 6, 13, 13));
        int accent = 0;
        for (int py = 0; py < shot.getHeight(); ++py)
            for (int px = 0; px < shot.getWidth(); ++px)
            {
                const auto c = shot.getPixelAt (px, py);
                accent += std::abs (c.getRed() - 0x95) < 30 && std::abs (c.getGreen() - 0xde) < 30 &&
                                  std::abs (c.getBlue() - 0xff) < 30
                              ? 1
                              : 0;
            }
        EXPECT_GT (accent, 10) << "the switch's thumb, lit, at " << thumb.toString();
    }

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto state = pluginStateIn (saved);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("windowSize"), 1) << "fitting never changes the saved size";
}
