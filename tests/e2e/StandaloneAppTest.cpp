// The real standalone app as a user meets it, each test on a bare X server of its own (no
// window manager, atoms forgotten whenever the last client leaves) and a dummy JACK server,
// with a probe standing in for the microphone (a 440 Hz tone into the app's inputs) and the
// speakers (the app's outputs, measured). Mouse and keys go through XTEST, as xdotool's do.
#include "XSession.h"
#include "e2e/ChildUnderTest.h"
#include "e2e/DummyJackServer.h"
#include "e2e/JackProbe.h"
#include "e2e/PixelChecks.h"
#include "e2e/PrivateXServer.h"
#include "melody/MelodyFixtures.h"
#include "presentation/Layout.h"
#include "presentation/Palette.h"

#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <utility>

using namespace testing_support;
namespace palette = corvane::palette;

namespace
{
constexpr int editorWidth = 900, editorHeight = 560;
constexpr int bigEditorWidth = 1400, bigEditorHeight = 940;

// Where things are in the editor (tests/editor/EditorTest.cpp pins the layout).
constexpr juce::Point<int> tuningBoxCentre { 125, 111 };
constexpr juce::Point<int> scaleBoxCentre { 125, 171 };
constexpr juce::Point<int> bigWindowSwitch { 40, 488 };
const juce::Rectangle<int> readoutDeviation { 98, 296, 138, 40 };
constexpr juce::Point<int> presentLight { 231, 434 };

// Where the Big editor's controls are, unscaled (tests/editor/EditorTest.cpp pins them); the
// side-chain switch is hidden in the app.
const std::map<std::string, juce::Rectangle<int>> bigLayout = {
    { "rootDownButton", { 14, 32, 32, 32 } },      { "rootUpButton", { 126, 32, 32, 32 } },
    { "noteSpellingToggle", { 212, 36, 24, 24 } }, { "tuningSystemBox", { 14, 98, 222, 26 } },
    { "scaleBox", { 14, 158, 222, 26 } },          { "displayRangeButtons", { 14, 218, 140, 44 } },
    { "noteReadout", { 14, 296, 222, 40 } },       { "inputLevelLed", { 14, 802, 222, 24 } },
    { "bigWindowToggle", { 14, 856, 222, 24 } },   { "versionLabel", { 14, 896, 222, 15 } },
    { "noticeLabel", { 14, 911, 222, 15 } },       { "openGLComponent", { 264, 14, 1122, 912 } },
};
const juce::Rectangle<int> sidechainSwitch { 14, 449, 222, 24 };
const juce::Rectangle<int> bigWindowSwitchBounds { 14, 476, 222, 24 };
// The alert's button, when there is no audio input.
constexpr juce::Point<int> alertButton { 125, 402 };

// The framework's Options button, in the window's title bar.
constexpr juce::Point<int> optionsButton { 38, 15 };

// The Options menu, top down (separators are skipped by the arrow keys).
constexpr int audioSettingsItem = 0, monitorItem = 1, bigWindowItem = 2;

class StandaloneApp : public ::testing::Test
{
protected:
    static inline std::unique_ptr<DummyJackServer> jack;

    static void SetUpTestSuite() { jack = std::make_unique<DummyJackServer> ("corvane-e2e-app"); }
    static void TearDownTestSuite() { jack = nullptr; }

    juce::File home = juce::File::createTempFile ("corvane-app");
    juce::File out = home.getChildFile ("stdout.txt");
    juce::File err = home.getChildFile ("stderr.txt");
    JackProbe probe { jack->getName(), 440.0f, 0.5f };

    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (probe.isOpen()) << "no JACK server";
    }

    void TearDown() override { home.deleteRecursively(); }

    /** The app on the server, with the test's home (its settings stay there between runs). */
    std::unique_ptr<ChildUnderTest> startApp (const PrivateXServer& server,
                                              std::map<std::string, std::string> extraEnvironment = {},
                                              std::vector<std::string> arguments = {})
    {
        return startAppWithOutput (server, std::move (extraEnvironment), std::move (arguments), out, err);
    }

    /** The same with its output in files of its own (for an app started beside another), and
        from a working directory of its own when one is given. */
    std::unique_ptr<ChildUnderTest> startAppWithOutput (const PrivateXServer& server,
                                                        std::map<std::string, std::string> extraEnvironment,
                                                        std::vector<std::string> arguments, const juce::File& outFile,
                                                        const juce::File& errFile,
                                                        const juce::File& workingDirectory = {})
    {
        auto environment = jack->clientEnvironment();
        environment.merge (server.clientEnvironment());
        environment["HOME"] = home.getFullPathName().toStdString();
        environment["CORVANE_WINDOW_SIZE"] = "";
        for (auto& [name, value] : extraEnvironment)
            environment[name] = value;
        arguments.insert (arguments.begin(), CORVANE_STANDALONE_APP);
        return std::make_unique<ChildUnderTest> (arguments, environment, outFile, errFile, workingDirectory);
    }

    /** The app's main window, once it stands still and shows the editor (a click before that
        may land elsewhere), with the probe connected to the app's ports. */
    std::optional<XSession::Window> waitForApp (const XSession& x, int width = editorWidth, int height = editorHeight)
    {
        std::optional<XSession::Window> previous, window;
        const auto settled = XSession::waitUntil (
            [&]
            {
                previous = std::exchange (window, x.findWindow ("Corvane"));
                if (! window.has_value() || ! previous.has_value() || window->bounds != previous->bounds)
                    return false;
                const auto spot = editorOrigin (*window, width, height) + juce::Point<int> (5, 300);
                return isNear (x.grab ({ spot.x, spot.y, 1, 1 }).getPixelAt (0, 0), palette::background, 3);
            },
            20000);
        if (! settled || ! probe.connectTo ("Corvane", 10000))
            return std::nullopt;
        return window;
    }

    /** The top-left corner of the editor on the screen: the window's frame is the same all
        round but for the title bar above. */
    static juce::Point<int> editorOrigin (const XSession::Window& window, int width, int height)
    {
        const auto frame = (window.bounds.getWidth() - width) / 2;
        return window.bounds.getPosition() + juce::Point<int> (frame, window.bounds.getHeight() - frame - height);
    }

    /** Whether the app shows a reading of the tone: the green light, and the deviation of A4
        (0 cents in equal temperament) in the accent colour. */
    static bool showsTheTone (const XSession& x, const XSession::Window& window)
    {
        const auto origin = editorOrigin (window, editorWidth, editorHeight);
        const auto light = x.grab ({ origin + presentLight, origin + presentLight + juce::Point<int> (1, 1) });
        const auto deviation = x.grab (readoutDeviation + origin);
        return isNear (light.getPixelAt (0, 0), palette::signalPresent, 3) &&
               countNear (deviation, deviation.getBounds(), palette::accent, 40) > 20;
    }

    /** The largest sample the app sends out over about a second, from a few periods on: what
        the app sends reaches the probe a period or two later. */
    float outputPeakOverASecond()
    {
        juce::Thread::sleep (100);
        probe.restartMeasuring();
        XSession::waitUntil ([this] { return probe.secondsHeard() >= 1.0; }, 5000);
        return probe.peakHeard();
    }

    /** Picks an item of the Options menu with the keys, as a user might. */
    static ::testing::AssertionResult chooseFromOptionsMenu (const XSession& x, const XSession::Window& window,
                                                             int item)
    {
        x.click (window.bounds.getPosition() + optionsButton);
        const auto menu = x.waitForWindow ("menu", 5000);
        if (! menu.has_value())
            return ::testing::AssertionFailure() << "the Options menu did not open";

        // The mouse on the first item highlights it; each arrow key moves one item down.
        x.moveMouse (menu->bounds.getPosition() + juce::Point<int> (menu->bounds.getWidth() / 2, 10));
        juce::Thread::sleep (100);
        for (int i = 0; i < item; ++i)
            x.pressKey ("Down");
        x.pressKey ("Return");
        if (! XSession::waitUntil ([&x] { return ! x.findWindow ("menu").has_value(); }, 5000))
            return ::testing::AssertionFailure() << "the Options menu did not close";
        return ::testing::AssertionSuccess();
    }

    /** How many pixels of a screen area show anything but the window's background. */
    static int drawnPixels (const XSession& x, juce::Rectangle<int> screenArea)
    {
        const auto image = x.grab (screenArea);
        return image.getWidth() * image.getHeight() - countNear (image, image.getBounds(), palette::background, 3);
    }

    juce::File settingsFile() const { return home.getChildFile (".config/Corvane.settings"); }
    juce::String savedSettings() const { return settingsFile().loadFileAsString(); }

    /** Leaves the plug-in's state where the app finds its last state when it starts. */
    ::testing::AssertionResult leaveStateForTheApp (CorvanepluginAudioProcessor& plugin) const
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        if (! settingsFile().getParentDirectory().createDirectory())
            return ::testing::AssertionFailure() << "no settings folder";
        juce::PropertiesFile settings (settingsFile(), {});
        settings.setValue ("filterState", state.toBase64Encoding());
        return settings.save() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not saved";
    }

    /** The top-level window with the name once it holds its content, satisfies the condition
        and has stood still between two looks. A window is first mapped at the framework's
        128 x 128 before its content sizes it, which a slow start (a sanitizer build on a busy
        machine) can keep there for more than a look. */
    static std::optional<XSession::Window>
    waitForStillWindow (const XSession& x, const juce::String& name,
                        const std::function<bool (const XSession::Window&)>& condition)
    {
        constexpr int placeholderSide = 128;
        std::optional<XSession::Window> previous, window;
        const auto settled = XSession::waitUntil (
            [&]
            {
                previous = std::exchange (window, x.findWindow (name));
                return window.has_value() && previous.has_value() && window->bounds == previous->bounds &&
                       (window->bounds.getWidth() > placeholderSide || window->bounds.getHeight() > placeholderSide) &&
                       condition (*window);
            },
            20000);
        return settled ? window : std::nullopt;
    }

    /** Whether the settings file holds the monitoring setting within a moment of the switch:
        the app writes it at once, where the framework would only write its settings three
        seconds after the last change. */
    bool savesMonitoring (bool on) const
    {
        const auto entry = juce::String ("<VALUE name=\"monitorInput\" val=\"") + (on ? "1" : "0") + "\"/>";
        return XSession::waitUntil ([&] { return savedSettings().contains (entry); }, 1500);
    }
};
} // namespace

TEST_F (StandaloneApp, ListensFromTheFirstStartAndKeepsTheOutputSilent)
{
    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    const auto app = startApp (server);
    XSession x (server.getDisplay());
    const auto window = waitForApp (x);
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();

    // The framework's banner about a muted input would take 30 pixels above the editor.
    EXPECT_EQ (window->bounds.getWidth(), editorWidth + 2);
    EXPECT_LT (window->bounds.getHeight() - editorHeight, 30) << "a banner above the editor";

    EXPECT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, *window); }, 20000))
        << "no reading of the tone without a click";

    EXPECT_EQ (outputPeakOverASecond(), 0.0f) << "the microphone reached the speakers";
    EXPECT_GE (probe.secondsHeard(), 1.0) << "the probe was not listening";
}

TEST_F (StandaloneApp, MonitoringPassesTheInputThroughAndIsRemembered)
{
    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    // Connected throughout, so that the server does not reset between the two runs of the app.
    XSession x (server.getDisplay());
    {
        const auto app = startApp (server);
        const auto window = waitForApp (x);
        ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
        ASSERT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, *window); }, 20000)) << err.loadFileAsString();
        EXPECT_EQ (outputPeakOverASecond(), 0.0f);

        // Saved at once, so that even an app that is killed remembers it.
        ASSERT_TRUE (chooseFromOptionsMenu (x, *window, monitorItem));
        EXPECT_TRUE (savesMonitoring (true)) << savedSettings();
        EXPECT_NEAR (outputPeakOverASecond(), 0.5f, 0.01f) << "the tone, unchanged";
    }
    {
        const auto app = startApp (server);
        const auto window = waitForApp (x);
        ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
        ASSERT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, *window); }, 20000));
        EXPECT_NEAR (outputPeakOverASecond(), 0.5f, 0.01f) << "monitoring was not remembered";

        ASSERT_TRUE (chooseFromOptionsMenu (x, *window, monitorItem));
        EXPECT_TRUE (savesMonitoring (false)) << savedSettings();
        EXPECT_EQ (outputPeakOverASecond(), 0.0f) << "monitoring did not switch off";
    }
}

TEST_F (StandaloneApp, SurvivesMenusAndDialogsOnABareXServerAndQuitsOnSigterm)
{
    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    const auto app = startApp (server);
    XSession x (server.getDisplay());
    const auto window = waitForApp (x);
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
    ASSERT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, *window); }, 20000)) << "the plot is not drawing\n"
                                                                                         << err.loadFileAsString();

    // The window system found the protocols' atoms: made with atom 0, the property is missing.
    // (This test's own connection may keep the server up from before the app made them; that
    // the atoms outlast the connection that made them on a server nothing else holds up, the
    // plug-in editor's test below shows.)
    EXPECT_EQ (x.atomListProperty (window->id, "WM_PROTOCOLS"),
               juce::StringArray ({ "WM_TAKE_FOCUS", "WM_DELETE_WINDOW" }));

    // Each time the window must appear and go again: a frozen app does neither.
    const auto origin = editorOrigin (*window, editorWidth, editorHeight);
    const auto openAndClose = [&] (const std::function<::testing::AssertionResult()>& open, const juce::String& name)
    {
        if (auto opened = open(); ! opened)
            return opened;
        const auto shown = x.waitForWindow (name, 5000);
        if (! shown.has_value())
            return ::testing::AssertionFailure() << name << " did not open";
        // A menu takes the keys at once; a dialog once it is clicked (into an empty corner),
        // as without a window manager nothing gives it the focus.
        if (name != "menu")
            x.click (shown->bounds.getBottomLeft() + juce::Point<int> (10, -10));
        x.pressKey ("Escape");
        if (! XSession::waitUntil ([&] { return ! x.findWindow (name).has_value(); }, 5000))
            return ::testing::AssertionFailure() << name << " did not close";
        return ::testing::AssertionSuccess();
    };
    const auto clickAt = [&] (juce::Point<int> where)
    {
        return [&x, where]
        {
            x.click (where);
            return ::testing::AssertionSuccess();
        };
    };

    for (int round = 1; round <= 20; ++round)
        ASSERT_TRUE (openAndClose (clickAt (origin + scaleBoxCentre), "menu")) << "scale menu, round " << round;
    for (int round = 1; round <= 20; ++round)
        ASSERT_TRUE (openAndClose (clickAt (origin + tuningBoxCentre), "menu")) << "tuning menu, round " << round;
    for (int round = 1; round <= 20; ++round)
        ASSERT_TRUE (
            openAndClose ([&] { return chooseFromOptionsMenu (x, *window, audioSettingsItem); }, "Audio/MIDI Settings"))
            << "settings dialog, round " << round;

    // What the dialog covered is drawn again once the window gets to it.
    EXPECT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, *window); }, 20000))
        << "the window stopped following the audio\n"
        << err.loadFileAsString();
    EXPECT_TRUE (app->terminate (2000)) << "still running 2 s after SIGTERM";
}

namespace
{
/** A screen for the Big window, and whether the Big editor fits on it as it is. */
struct Screen
{
    int width, height;
    bool bigFitsAsItIs;
};

/** The window's frame around the editor: its edge, the same all round, and the title bar
    above; it keeps its size whatever the editor's scale. */
struct Frame
{
    int edge = 0, top = 0;

    static Frame around (const XSession::Window& normal)
    {
        const auto edge = (normal.bounds.getWidth() - editorWidth) / 2;
        return { edge, normal.bounds.getHeight() - editorHeight - edge };
    }

    /** Where the editor is on the screen, at whatever scale it is shown. */
    juce::Rectangle<int> editorOf (const XSession::Window& window) const
    {
        return window.bounds.withTrimmedLeft (edge).withTrimmedRight (edge).withTrimmedBottom (edge).withTrimmedTop (
            top);
    }
};

/** Where a rectangle of the unscaled editor is on the screen when the editor is shown at
    the given area: scaled with the editor, and then rounded outwards. */
juce::Rectangle<int> onScreen (juce::Rectangle<int> inEditor, juce::Rectangle<int> editorOnScreen, double scale)
{
    return (inEditor.toDouble() * scale + editorOnScreen.getPosition().toDouble()).getSmallestIntegerContainer();
}

class StandaloneAppOnScreen : public StandaloneApp, public ::testing::WithParamInterface<Screen>
{
};
} // namespace

TEST_P (StandaloneAppOnScreen, BigWindowShowsEveryControlOnTheScreenAndGoesBackToWhereItWas)
{
    const auto screenSize = GetParam();
    PrivateXServer server (screenSize.width, screenSize.height);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    const juce::Rectangle<int> screen { 0, 0, screenSize.width, screenSize.height };
    XSession x (server.getDisplay()); // throughout: no reset between the two runs

    const auto expectTheWholeBigEditorOnTheScreen = [&] (const XSession::Window& window, const Frame& frame)
    {
        EXPECT_TRUE (screen.contains (window.bounds)) << window.bounds.toString();
        const auto editor = frame.editorOf (window);
        const auto scale = editor.getWidth() / static_cast<double> (bigEditorWidth);
        // The whole editor, scaled alike both ways, not cut off.
        EXPECT_NEAR (editor.getHeight(), bigEditorHeight * scale, 1.5) << editor.toString();
        if (screenSize.bigFitsAsItIs)
        {
            EXPECT_EQ (editor.getWidth(), bigEditorWidth);
            EXPECT_EQ (editor.getHeight(), bigEditorHeight);
        }
        else
        {
            // Scaled down, but no further than it takes (the scale goes in hundredths).
            EXPECT_LT (scale, 1.0);
            EXPECT_GT (window.bounds.getHeight() + bigEditorHeight / 100, screen.getHeight())
                << window.bounds.toString();
        }
        for (const auto& [name, bounds] : bigLayout)
            EXPECT_TRUE (screen.contains (onScreen (bounds, editor, scale)))
                << name << " at " << onScreen (bounds, editor, scale).toString();
        return scale;
    };

    std::optional<XSession::Window> bigFromTheSwitch;
    {
        const auto app = startApp (server);
        const auto normal = waitForApp (x);
        ASSERT_TRUE (normal.has_value()) << err.loadFileAsString();
        EXPECT_TRUE (screen.contains (normal->bounds)) << "the Normal window fits";
        EXPECT_EQ (normal->bounds.getWidth(), editorWidth + 2) << "the Normal window as it is";
        const auto frame = Frame::around (*normal);

        ASSERT_TRUE (chooseFromOptionsMenu (x, *normal, bigWindowItem));
        bigFromTheSwitch =
            waitForStillWindow (x, "Corvane", [&] (const XSession::Window& w) { return w.bounds != normal->bounds; });
        ASSERT_TRUE (bigFromTheSwitch.has_value());
        const auto scale = expectTheWholeBigEditorOnTheScreen (*bigFromTheSwitch, frame);

        // The editor is drawn at its scale: the column's background, the Big switch's label.
        const auto editor = frame.editorOf (*bigFromTheSwitch);
        const auto column = onScreen ({ 5, 300, 1, 1 }, editor, scale);
        EXPECT_TRUE (isNear (x.grab (column).getPixelAt (0, 0), palette::background, 3));
        const auto switchArea = onScreen (bigLayout.at ("bigWindowToggle"), editor, scale);
        EXPECT_TRUE (XSession::waitUntil ([&] { return drawnPixels (x, switchArea) > 50; }, 5000))
            << "the Big window switch is not drawn where it is";

        // A click where the scaled switch is drawn lands on it.
        x.click (switchArea.getCentre());
        const auto back = waitForStillWindow (
            x, "Corvane", [&] (const XSession::Window& w) { return w.bounds.getWidth() == editorWidth + 2; });
        ASSERT_TRUE (back.has_value()) << "the click on the scaled switch did not reach it";
        EXPECT_EQ (back->bounds, normal->bounds) << "the Normal window returns to where it was";
    }
    {
        // Opened Big from the start, it is shown as after the switch.
        const auto app = startApp (server, { { "CORVANE_WINDOW_SIZE", "Big" } });
        const auto big = waitForStillWindow (x, "Corvane", [] (const XSession::Window&) { return true; });
        ASSERT_TRUE (big.has_value()) << err.loadFileAsString();
        EXPECT_EQ (big->bounds.getWidth(), bigFromTheSwitch->bounds.getWidth());
        EXPECT_EQ (big->bounds.getHeight(), bigFromTheSwitch->bounds.getHeight());
        EXPECT_TRUE (screen.contains (big->bounds)) << big->bounds.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (
    Screens, StandaloneAppOnScreen,
    ::testing::Values (Screen { 1600, 1000, true }, Screen { 1366, 768, false }, Screen { 1280, 720, false }),
    [] (const ::testing::TestParamInfo<Screen>& screen)
    { return (juce::String (screen.param.width) + "x" + juce::String (screen.param.height)).toStdString(); });

TEST_F (StandaloneApp, WithoutAudioInputSaysSoAndLeadsToTheAudioSettings)
{
    const auto soundCards = juce::File ("/proc/asound/cards").loadFileAsString();
    if (soundCards.isNotEmpty() && ! soundCards.contains ("no soundcards"))
        GTEST_SKIP() << "this machine has a sound card, which the app would open";

    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    XSession x (server.getDisplay());
    // A JACK server that is not there, and no sound card: no device opens.
    const auto app = startApp (server, { { "JACK_DEFAULT_SERVER", "corvane-e2e-no-server" } });
    const auto window = waitForStillWindow (x, "Corvane", [] (const XSession::Window&) { return true; });
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();

    const auto origin = editorOrigin (*window, editorWidth, editorHeight);
    const auto alert = juce::Rectangle<int> (14, 350, 222, 36) + origin;
    EXPECT_TRUE (XSession::waitUntil (
        [&] {
            return countNear (x.grab (alert), { alert.getWidth(), alert.getHeight() }, palette::lightText, 40) > 20;
        },
        10000))
        << "no message above the level indicator";

    x.click (origin + alertButton);
    EXPECT_TRUE (x.waitForWindow ("Audio/MIDI Settings", 10000).has_value()) << "the button leads nowhere";
}

TEST_F (StandaloneApp, HidesTheSidechainSwitchAndListensToItsInputWhateverWasSaved)
{
    // The state a plug-in saves with the side-chain on, loaded by the app as its last state.
    {
        auto plugin = std::make_unique<CorvanepluginAudioProcessor>();
        plugin->audioInputSource = corvane::settings::AudioInputSource::sidechain;
        ASSERT_TRUE (leaveStateForTheApp (*plugin));
    }

    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    XSession x (server.getDisplay());
    const auto app = startApp (server);
    const auto window = waitForApp (x);
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
    EXPECT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, *window); }, 20000))
        << "the app listens to the side-chain, which nothing feeds";

    // Nothing but the background where the switch would be; the Big window switch is drawn.
    const auto origin = editorOrigin (*window, editorWidth, editorHeight);
    EXPECT_EQ (drawnPixels (x, sidechainSwitch + origin), 0) << "the Sidechain switch is shown";
    EXPECT_GT (drawnPixels (x, bigWindowSwitchBounds + origin), 50);
}

TEST_F (StandaloneApp, PluginEditorCreatesTheAtomsItselfOnABareXServer)
{
    // The editor's own test, in a process of its own whose test runner leaves the atoms alone,
    // as a host that knows nothing of them would.
    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    ChildUnderTest editorTest ({ CORVANE_EDITOR_TESTS, "--leave-window-manager-atoms",
                                 "--gtest_filter=Editor.WindowCarriesTheWindowManagerProtocols" },
                               server.clientEnvironment(), out, err);
    ASSERT_TRUE (editorTest.waitForEnd (60000));
    EXPECT_TRUE (WIFEXITED (editorTest.exitStatus()) && WEXITSTATUS (editorTest.exitStatus()) == 0)
        << out.loadFileAsString();
    EXPECT_TRUE (out.loadFileAsString().contains ("[  PASSED  ] 1 test.")) << out.loadFileAsString();
}

namespace
{
/** The app's command line, answered before anything of the window system or the audio starts:
    run as on a machine without a display (DISPLAY unset) and without a JACK server. */
class StandaloneCommandLine : public ::testing::Test
{
protected:
    juce::File home = juce::File::createTempFile ("corvane-cli");
    juce::File out = home.getChildFile ("stdout.txt");
    juce::File err = home.getChildFile ("stderr.txt");

    void SetUp() override { ASSERT_TRUE (home.createDirectory()); }
    void TearDown() override { home.deleteRecursively(); }

    struct Ended
    {
        int status = -1; // -1: killed, or still running after the time-out
        juce::String standardOutput, standardError;
    };

    Ended run (std::vector<std::string> arguments, const juce::String& display = {})
    {
        arguments.insert (arguments.begin(), CORVANE_STANDALONE_APP);
        ChildUnderTest app (arguments,
                            { { "DISPLAY", display.toStdString() },
                              { "HOME", home.getFullPathName().toStdString() },
                              { "JACK_DEFAULT_SERVER", "corvane-e2e-no-server" },
                              { "JACK_NO_START_SERVER", "1" } },
                            out, err);
        Ended ended;
        if (app.waitForEnd (30000) && WIFEXITED (app.exitStatus()))
            ended.status = WEXITSTATUS (app.exitStatus());
        ended.standardOutput = out.loadFileAsString();
        ended.standardError = err.loadFileAsString();
        return ended;
    }

    /** Whether the app left the audio devices and its settings alone. */
    bool touchedNothing() const { return ! home.getChildFile (".config").exists(); }

    /** A display number no X server answers at. */
    static juce::String displayWithoutAServer()
    {
        for (int number = 199; number > 150; --number)
            if (! juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists() &&
                ! juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                return ":" + juce::String (number);
        return {};
    }

    static int lineCount (const juce::String& text) { return juce::StringArray::fromLines (text.trimEnd()).size(); }
};
} // namespace

TEST_F (StandaloneCommandLine, AnswersHelpAndVersionAndEndsWithoutADisplayOrAudio)
{
    for (const auto* option : { "--help", "-h" })
    {
        const auto help = run ({ option });
        EXPECT_EQ (help.status, 0) << option << ": still running, or failed\n" << help.standardError;
        EXPECT_TRUE (help.standardOutput.contains ("Usage: corvane [OPTIONS] [FILE]")) << help.standardOutput;
        EXPECT_TRUE (help.standardOutput.contains ("--version")) << help.standardOutput;
        EXPECT_EQ (help.standardError, "") << "no word from the audio system";
    }

    const auto version = run ({ "--version" });
    EXPECT_EQ (version.status, 0) << version.standardError;
    EXPECT_EQ (version.standardOutput, "corvane " CORVANE_VERSION "\n");
    EXPECT_EQ (version.standardError, "");
    EXPECT_TRUE (touchedNothing());
}

TEST_F (StandaloneCommandLine, RefusesAnUnknownOptionWithStatusTwo)
{
    const auto refused = run ({ "--frobnicate" });
    EXPECT_EQ (refused.status, 2) << refused.standardError;
    EXPECT_EQ (refused.standardOutput, "");
    EXPECT_EQ (lineCount (refused.standardError), 1) << refused.standardError;
    EXPECT_TRUE (refused.standardError.contains ("--frobnicate")) << refused.standardError;
    EXPECT_TRUE (touchedNothing());
}

TEST_F (StandaloneCommandLine, WithoutADisplaySaysSoInOneLineAndEndsWithStatusOne)
{
    const auto noServer = displayWithoutAServer();
    ASSERT_TRUE (noServer.isNotEmpty());
    struct Case
    {
        std::vector<std::string> arguments;
        juce::String display; // empty: DISPLAY unset
    };
    const Case cases[] = {
        { {}, {} },
        { { "take.wav" }, {} }, // a file is accepted; the display is what is missing
        { {}, noServer },
    };
    for (const auto& c : cases)
    {
        const auto ended = run (c.arguments, c.display);
        const auto label = "DISPLAY=" + c.display + (c.arguments.empty() ? "" : " with a file");
        EXPECT_EQ (ended.status, 1) << label << ": still running, or failed\n" << ended.standardError;
        EXPECT_EQ (ended.standardOutput, "") << label;
        EXPECT_EQ (lineCount (ended.standardError), 1) << label << "\n" << ended.standardError;
        EXPECT_TRUE (ended.standardError.containsIgnoreCase ("display")) << label << "\n" << ended.standardError;
        EXPECT_TRUE (touchedNothing()) << label;
    }
}

namespace
{
// The practice controls: the record row's light, in the column above the level indicator; the
// review's "Live view" button at the window's top left; the review's picture below it.
constexpr juce::Point<int> recordLight { 27, 405 };
constexpr juce::Point<int> reviewBackButton { 50, 13 };
const juce::Rectangle<int> reviewPicture { 10, 46, 880, 240 };
const juce::Rectangle<int> alertText { 14, 350, 222, 36 };
constexpr juce::Point<int> alertButtonEdge { 118, 394 };
// A spot of the plot: a click there gives the window the keys and does nothing else.
constexpr juce::Point<int> plotSpot { 560, 280 };
// The Options menu's practice items, top down.
constexpr int openTakeItem = 4, droneItem = 6;

/** The app's practice side: recording into a takes folder in the test's home, the review of
    takes, the drone. */
class PracticeApp : public StandaloneApp
{
protected:
    juce::File takes() const { return home.getChildFile ("Music/Corvane"); }

    std::unique_ptr<ChildUnderTest> startPracticeApp (const PrivateXServer& server,
                                                      std::vector<std::string> arguments = {})
    {
        return startApp (server, practiceEnvironment(), std::move (arguments));
    }

    /** Where the practice app keeps its settings, figures and takes: in the test's home. */
    std::map<std::string, std::string> practiceEnvironment() const
    {
        return { { "XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toStdString() },
                 { "XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toStdString() },
                 { "XDG_MUSIC_DIR", "" } };
    }

    /** What a test of the practice side starts from: the app on an X server of its own,
        showing the tone the probe feeds it. Members end in reverse: the app before its server. */
    struct ListeningApp
    {
        std::unique_ptr<PrivateXServer> server;
        std::unique_ptr<ChildUnderTest> app;
        std::unique_ptr<XSession> x;
        XSession::Window window;
        juce::Point<int> origin;
    };

    ::testing::AssertionResult startListening (ListeningApp& started)
    {
        started.server = std::make_unique<PrivateXServer> (1600, 1000);
        if (started.server->getDisplay().isEmpty())
            return ::testing::AssertionFailure() << "no X server";
        started.app = startPracticeApp (*started.server);
        started.x = std::make_unique<XSession> (started.server->getDisplay());
        const auto window = waitForApp (*started.x);
        if (! window.has_value())
            return ::testing::AssertionFailure() << "no window\n" << err.loadFileAsString();
        if (! XSession::waitUntil ([&] { return showsTheTone (*started.x, *window); }, 20000))
            return ::testing::AssertionFailure() << "the tone fed is not shown\n" << err.loadFileAsString();
        started.window = *window;
        started.origin = editorOrigin (*window, editorWidth, editorHeight);
        return ::testing::AssertionSuccess();
    }

    static bool isRecording (const XSession& x, juce::Point<int> origin)
    {
        const auto light = origin + recordLight;
        return isNear (x.grab ({ light.x, light.y, 1, 1 }).getPixelAt (0, 0), palette::clippingMarker, 12);
    }

    static bool showsAReview (const XSession& x, juce::Point<int> origin)
    {
        const auto button = origin + reviewBackButton;
        return isNear (x.grab ({ button.x, button.y, 1, 1 }).getPixelAt (0, 0), palette::plainButton, 4);
    }

    /** Pixels of the review's picture in the colour of a pitch sung in tune. */
    static int inTunePixels (const XSession& x, juce::Point<int> origin)
    {
        const auto picture = x.grab (reviewPicture + origin);
        return countNear (picture, picture.getBounds(), palette::inTune, 60);
    }

    /** A second of C4, in tune, in a FLAC file, as another program would have written it. */
    static ::testing::AssertionResult writeC4 (const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return ::testing::AssertionFailure() << "no folder for " << file.getFullPathName();
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        if (writer == nullptr)
            return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
        stream.release();
        juce::AudioBuffer<float> tone (1, 48000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i,
                            0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 261.6256f *
                                             static_cast<float> (i) / 48000.0f));
        return writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples())
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "nothing written";
    }

    /** Presses a key with the keys given to the window: a click on the plot first. */
    static void pressKeyInWindow (const XSession& x, juce::Point<int> origin, const char* key)
    {
        x.click (origin + plotSpot);
        juce::Thread::sleep (100);
        x.pressKey (key);
    }
};

/** How a recording lines up with the probe's tone. */
struct PlaceInTone
{
    long long start = 0;    // the tone's sample the recording begins with
    int skippedPeriods = 0; // whole periods of the tone missing from the recording
};

/** The probe's tone, sample for sample, for its first `seconds`. */
std::vector<float> probesTone (double toneHz, float amplitude, double seconds)
{
    constexpr auto rate = static_cast<double> (DummyJackServer::sampleRate);
    ProbeTone sine (toneHz, amplitude, rate);
    std::vector<float> tone (static_cast<size_t> (seconds * rate));
    for (auto& sample : tone)
        sample = sine.next();
    return tone;
}

/** How the recording lines up with the tone from the tone's sample `start` on: exactly, with
    whole periods of the tone left out only where a period of the recording begins (what a
    client that misses a cycle of the server records). Empty when a sample of the recording is
    not the tone's next one, nor the first of a later period. */
std::optional<PlaceInTone> placeInToneFrom (const std::vector<float>& recorded, const std::vector<float>& tone,
                                            size_t period, size_t start)
{
    const auto matchesAt = [&] (size_t r, size_t t)
    {
        const auto count = std::min (period, recorded.size() - r);
        return t + count <= tone.size() && std::equal (recorded.begin() + static_cast<std::ptrdiff_t> (r),
                                                       recorded.begin() + static_cast<std::ptrdiff_t> (r + count),
                                                       tone.begin() + static_cast<std::ptrdiff_t> (t));
    };
    constexpr int mostPeriodsMissedAtOnce = 8;
    PlaceInTone place { static_cast<long long> (start), 0 };
    auto t = start;
    for (size_t r = 0; r < recorded.size(); r += period)
    {
        int missed = 0;
        while (missed <= mostPeriodsMissedAtOnce && ! matchesAt (r, t + static_cast<size_t> (missed) * period))
            ++missed;
        if (missed > mostPeriodsMissedAtOnce || (r == 0 && missed > 0))
            return std::nullopt;
        place.skippedPeriods += missed;
        t += static_cast<size_t> (missed + 1) * period;
    }
    return place;
}

/** Where in the tone the recording lies (see placeInToneFrom). A 440 Hz tone at 48 kHz comes
    back to nearly the same samples every 1200, so a recording's first samples can match a
    place they do not come from: each place they match is tried until one holds throughout. */
std::optional<PlaceInTone> placeInTone (const std::vector<float>& recorded, const std::vector<float>& tone,
                                        size_t period)
{
    if (recorded.empty())
        return std::nullopt;
    for (size_t start = 0; start < tone.size(); ++start)
        if (tone[start] == recorded.front())
            if (auto place = placeInToneFrom (recorded, tone, period, start))
                return place;
    return std::nullopt;
}
} // namespace

TEST_F (PracticeApp, RecordsWithTheRKeyWhatWasFedAndReviewsTheTake)
{
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    const auto& x = *started.x;
    const auto& window = started.window;
    const auto origin = started.origin;
    EXPECT_FALSE (isRecording (x, origin));

    const auto xrunsBefore = probe.xrunsSeen();
    pressKeyInWindow (x, origin, "r");
    ASSERT_TRUE (XSession::waitUntil ([&] { return isRecording (x, origin); }, 5000)) << "no red light after R\n"
                                                                                      << err.loadFileAsString();
    juce::Thread::sleep (3000);
    EXPECT_TRUE (isRecording (x, origin));
    pressKeyInWindow (x, origin, "r");

    // Stopping opens the take's review, which shows the tone sung in tune.
    ASSERT_TRUE (XSession::waitUntil ([&] { return showsAReview (x, origin); }, 10000)) << err.loadFileAsString();
    EXPECT_TRUE (XSession::waitUntil ([&] { return inTunePixels (x, origin) > 100; }, 20000))
        << inTunePixels (x, origin) << " pixels of the tone in tune";

    // Space plays the take to the output (a period the app may have missed while recording
    // moves a crossing or two, hence the tolerance), and stops it.
    x.pressKey ("space");
    EXPECT_GT (outputPeakOverASecond(), 0.4f) << "the take is not heard";
    EXPECT_NEAR (probe.frequencyHeard(), 440.0, 1.0);
    x.pressKey ("space");
    juce::Thread::sleep (100); // past the fade out
    EXPECT_EQ (outputPeakOverASecond(), 0.0f) << "the take plays on";

    // One take in the folder: the two inputs' samples as they were fed, bit for bit.
    const auto files = takes().findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 1) << takes().getFullPathName();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (files[0]));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    const auto length = static_cast<int> (reader->lengthInSamples);
    EXPECT_NEAR (length / 48000.0, 3.0, 1.0);
    juce::AudioBuffer<float> samples (2, length);
    ASSERT_TRUE (reader->read (&samples, 0, length, 0, true, true));
    const std::vector<float> left (samples.getReadPointer (0), samples.getReadPointer (0) + length);
    const std::vector<float> right (samples.getReadPointer (1), samples.getReadPointer (1) + length);
    EXPECT_EQ (left, right) << "the tone reaches both inputs";
    // On a loaded machine the app may miss a cycle of the server; the take then lacks that
    // period, as the app never saw it, and the server reports an xrun. The server reports more
    // xruns than clients miss cycles, so this admits no more missing periods than were
    // reported while recording; nothing else may differ.
    const auto place = placeInTone (left, probesTone (440.0, 0.5f, 180.0), DummyJackServer::periodFrames);
    ASSERT_TRUE (place.has_value()) << "not the samples fed";
    EXPECT_LE (place->skippedPeriods, probe.xrunsSeen() - xrunsBefore)
        << "periods missing that the server never reported missed";

    // Escape goes back to the live view, which listens on.
    x.pressKey ("Escape");
    EXPECT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, window); }, 10000));
}

TEST_F (PracticeApp, ReviewsTheFileGivenOnTheCommandLine)
{
    const auto take = home.getChildFile ("c4.flac");
    ASSERT_TRUE (writeC4 (take));

    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    XSession x (server.getDisplay());
    const auto app = startPracticeApp (server, { take.getFullPathName().toStdString() });
    const auto window = waitForStillWindow (x, "Corvane", [] (const XSession::Window&) { return true; });
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
    const auto origin = editorOrigin (*window, editorWidth, editorHeight);
    EXPECT_TRUE (
        XSession::waitUntil ([&] { return showsAReview (x, origin) && inTunePixels (x, origin) > 100; }, 20000))
        << err.loadFileAsString();

    // The way back: the button.
    x.click (origin + reviewBackButton);
    EXPECT_TRUE (XSession::waitUntil ([&] { return ! showsAReview (x, origin); }, 5000));
}

TEST_F (PracticeApp, ReviewsATakeOpenedThroughTheOptionsMenu)
{
    // The dialog opens in the takes folder; this machine has no desktop's own file dialog, so
    // it is the framework's, where a file name typed and Return open the file.
    ASSERT_TRUE (writeC4 (takes().getChildFile ("c4.flac")));
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    const auto& x = *started.x;
    const auto& window = started.window;
    const auto origin = started.origin;

    ASSERT_TRUE (chooseFromOptionsMenu (x, window, openTakeItem));
    const auto dialog = waitForStillWindow (x, "Open take", [] (const XSession::Window&) { return true; });
    ASSERT_TRUE (dialog.has_value()) << "no file dialog";
    // The file name box, above the buttons along the dialog's foot.
    x.click ({ dialog->bounds.getCentreX() + 25, dialog->bounds.getBottom() - 61 });
    for (const auto* key : { "c", "4", "period", "f", "l", "a", "c", "Return" })
        x.pressKey (key);

    EXPECT_TRUE (XSession::waitUntil ([&] { return ! x.findWindow ("Open take").has_value(); }, 5000));
    EXPECT_TRUE (
        XSession::waitUntil ([&] { return showsAReview (x, origin) && inTunePixels (x, origin) > 100; }, 20000))
        << err.loadFileAsString();
}

TEST_F (PracticeApp, ReviewsAnAudioFileDroppedOnTheWindowAndNothingElse)
{
    const auto take = home.getChildFile ("c4.flac");
    ASSERT_TRUE (writeC4 (take));
    const auto notes = home.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("C4, in tune"));
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    const auto& x = *started.x;
    const auto& window = started.window;
    const auto origin = started.origin;

    // Each drop lands on its own part of the window, as a drag coming in from a file manager
    // crosses several: the framework looks for a new taker only where the pointer meets
    // another part than on the drag before.
    const auto readoutSpot = origin + readoutDeviation.getCentre();
    ASSERT_TRUE (x.dropFiles (window.id, readoutSpot, { notes.getFullPathName() }, 5000)) << "no drop";
    EXPECT_FALSE (XSession::waitUntil ([&] { return showsAReview (x, origin); }, 1500)) << "a text file reviewed";

    ASSERT_TRUE (x.dropFiles (window.id, origin + plotSpot, { take.getFullPathName() }, 5000)) << "no drop";
    EXPECT_TRUE (
        XSession::waitUntil ([&] { return showsAReview (x, origin) && inTunePixels (x, origin) > 100; }, 20000))
        << err.loadFileAsString();
}

// A melody dropped on a take's review judges the take against it and is kept with the take,
// by its path from the take's folder, in the settings file beside it.
TEST_F (PracticeApp, AMelodyDroppedOnAReviewIsKeptWithTheTake)
{
    const auto take = home.getChildFile ("c4.flac");
    ASSERT_TRUE (writeC4 (take));
    const auto melody = home.getChildFile ("melodies").getChildFile ("c4.mid");
    ASSERT_TRUE (melody.getParentDirectory().createDirectory());
    corvane::testing::writeMidiFile (melody, { { { { 60, 0.0, 1.0 } }, { { 0.0, 60.0 } } } });

    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    XSession x (server.getDisplay());
    const auto app = startPracticeApp (server, { take.getFullPathName().toStdString() });
    const auto window = waitForStillWindow (x, "Corvane", [] (const XSession::Window&) { return true; });
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
    const auto origin = editorOrigin (*window, editorWidth, editorHeight);
    ASSERT_TRUE (XSession::waitUntil ([&] { return showsAReview (x, origin); }, 40000)) << err.loadFileAsString();

    ASSERT_TRUE (x.dropFiles (window->id, origin + plotSpot, { melody.getFullPathName() }, 15000)) << "no drop";
    const auto kept = home.getChildFile ("c4.corvane");
    EXPECT_TRUE (
        XSession::waitUntil ([&] { return kept.loadFileAsString().contains ("\nmelody=melodies/c4.mid"); }, 10000))
        << kept.loadFileAsString();
}

TEST_F (PracticeApp, ATakesFolderThatCannotBeMadeSaysSoAndTheAppGoesOn)
{
    // Where the music folder would be stands a file: no folder can be made inside it, even by
    // the superuser.
    ASSERT_TRUE (home.getChildFile ("Music").replaceWithText ("not a folder"));
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    const auto& x = *started.x;
    const auto& window = started.window;
    const auto origin = started.origin;

    // The message's text above its OK button, which stands where the record row's time is
    // otherwise shown on the window's background.
    const auto messageShown = [&]
    {
        const auto area = alertText + origin;
        const auto button = origin + alertButtonEdge;
        return countNear (x.grab (area), { area.getWidth(), area.getHeight() }, palette::lightText, 40) > 20 &&
               isNear (x.grab ({ button.x, button.y, 1, 1 }).getPixelAt (0, 0), palette::plainButton, 4);
    };
    EXPECT_FALSE (messageShown());
    pressKeyInWindow (x, origin, "r");
    EXPECT_TRUE (XSession::waitUntil (messageShown, 5000)) << "no message in the window";
    EXPECT_FALSE (isRecording (x, origin));

    // OK takes the message away; the app listens on, and tries again when asked.
    x.click (origin + alertButton);
    EXPECT_TRUE (XSession::waitUntil ([&] { return ! messageShown(); }, 5000));
    EXPECT_TRUE (XSession::waitUntil ([&] { return showsTheTone (x, window); }, 10000));
    pressKeyInWindow (x, origin, "r");
    EXPECT_TRUE (XSession::waitUntil (messageShown, 5000)) << "no message the second time";
    EXPECT_TRUE (started.app->terminate (2000));
}

/** The reference pitch the app was left at, and the root's frequency in equal temperament. */
struct DroneCase
{
    float referencePitchHz;
    double rootHz;
};

class DroneOfThePracticeApp : public PracticeApp, public ::testing::WithParamInterface<DroneCase>
{
};

TEST_P (DroneOfThePracticeApp, PlaysTheRootAtTheReferencePitchToTheOutputOnlyWhileAsked)
{
    {
        auto plugin = std::make_unique<CorvanepluginAudioProcessor>();
        plugin->yardstick.setReferencePitch (GetParam().referencePitchHz);
        ASSERT_TRUE (leaveStateForTheApp (*plugin));
    }
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    const auto& x = *started.x;
    const auto& window = started.window;
    EXPECT_EQ (outputPeakOverASecond(), 0.0f);

    // The root, C4, in equal temperament from the reference pitch.
    ASSERT_TRUE (chooseFromOptionsMenu (x, window, droneItem));
    juce::Thread::sleep (500); // past the fade in
    EXPECT_GT (outputPeakOverASecond(), 0.005f) << "no drone";
    EXPECT_NEAR (probe.frequencyHeard(), GetParam().rootHz, 0.05);

    ASSERT_TRUE (chooseFromOptionsMenu (x, window, droneItem));
    juce::Thread::sleep (500); // past the fade out
    EXPECT_EQ (outputPeakOverASecond(), 0.0f) << "the drone goes on";
}

INSTANTIATE_TEST_SUITE_P (AtTheReferencePitch, DroneOfThePracticeApp,
                          ::testing::Values (DroneCase { 440.0f, 261.63 }, DroneCase { 442.0f, 262.81 }),
                          [] (const ::testing::TestParamInfo<DroneCase>& drone)
                          { return "A4_" + std::to_string (juce::roundToInt (drone.param.referencePitchHz)); });

namespace
{
/** One app per user and display: a second start of the app on the display of a running one. */
class SecondStart : public PracticeApp
{
protected:
    juce::File secondOut = home.getChildFile ("second-stdout.txt");
    juce::File secondErr = home.getChildFile ("second-stderr.txt");

    /** The app started again, as from a terminal in the working directory, beside the first. */
    std::unique_ptr<ChildUnderTest> startSecond (const PrivateXServer& server, std::vector<std::string> arguments,
                                                 const juce::File& workingDirectory = {})
    {
        return startAppWithOutput (server, practiceEnvironment(), std::move (arguments), secondOut, secondErr,
                                   workingDirectory);
    }

    /** Whether the process has ended with status 0 within a generous time. */
    static ::testing::AssertionResult endsWithStatusZero (ChildUnderTest& app)
    {
        if (! app.waitForEnd (20000))
            return ::testing::AssertionFailure() << "still running";
        if (! WIFEXITED (app.exitStatus()) || WEXITSTATUS (app.exitStatus()) != 0)
            return ::testing::AssertionFailure() << "ended with status " << app.exitStatus();
        return ::testing::AssertionSuccess();
    }

    /** The JACK clients of the app (its ports' owners, "Corvane", "Corvane-01"...), as jack_lsp
        lists them on the test's server. */
    juce::StringArray appClientsOnJack() const
    {
        const auto command =
            juce::String ("JACK_DEFAULT_SERVER=") + jack->getName() + " JACK_NO_START_SERVER=1 jack_lsp 2>/dev/null";
        juce::StringArray clients;
        if (auto* listing = popen (command.toRawUTF8(), "r"))
        {
            char line[512];
            while (std::fgets (line, sizeof (line), listing) != nullptr)
                if (const auto client = juce::String (line).upToFirstOccurrenceOf (":", false, false);
                    client.startsWith ("Corvane"))
                    clients.addIfNotAlreadyThere (client);
            pclose (listing);
        }
        return clients;
    }
};
} // namespace

TEST_F (SecondStart, HandsItsFileToTheRunningAppWhichReviewsItAndComesToTheFront)
{
    const auto folder = home.getChildFile ("Takes");
    ASSERT_TRUE (writeC4 (folder.getChildFile ("c4.flac")));
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    const auto& x = *started.x;
    const auto origin = started.origin;
    ASSERT_EQ (appClientsOnJack().joinIntoString (", "), "Corvane");
    x.watchRequestsToTheWindowManager();

    // --version still answers by itself, and leaves the running app alone.
    {
        const auto version = startSecond (*started.server, { "--version" });
        EXPECT_TRUE (endsWithStatusZero (*version));
        EXPECT_EQ (secondOut.loadFileAsString(), "corvane " CORVANE_VERSION "\n");
        EXPECT_FALSE (showsAReview (x, origin));
    }

    // `corvane c4.flac` typed in another folder: the file goes to the first app, by its path
    // from there, and the second start ends, having opened nothing of its own.
    const auto second = startSecond (*started.server, { "c4.flac" }, folder);
    EXPECT_TRUE (endsWithStatusZero (*second)) << secondErr.loadFileAsString();
    EXPECT_EQ (secondOut.loadFileAsString() + secondErr.loadFileAsString(), "");
    EXPECT_TRUE (
        XSession::waitUntil ([&] { return showsAReview (x, origin) && inTunePixels (x, origin) > 100; }, 20000))
        << "the running app did not review the file\n"
        << err.loadFileAsString();
    EXPECT_TRUE (x.activationRequested (started.window.id, 5000)) << "the window was not brought to the front";
    EXPECT_EQ (appClientsOnJack().joinIntoString (", "), "Corvane") << "a second app joined the audio server";
    EXPECT_FALSE (started.app->hasEnded());
}

TEST_F (SecondStart, AnAppOnAnotherDisplayRunsBesideTheFirst)
{
    ListeningApp started;
    ASSERT_TRUE (startListening (started));
    PrivateXServer otherServer (1600, 1000);
    ASSERT_TRUE (otherServer.getDisplay().isNotEmpty());
    XSession other (otherServer.getDisplay());
    const auto second = startSecond (otherServer, {});

    EXPECT_TRUE (other.waitForWindow ("Corvane", 20000).has_value()) << secondErr.loadFileAsString();
    EXPECT_TRUE (XSession::waitUntil ([&] { return appClientsOnJack().size() == 2; }, 20000))
        << appClientsOnJack().joinIntoString (", ");
    EXPECT_FALSE (second->hasEnded());
    EXPECT_FALSE (started.app->hasEnded());
}

namespace
{
/** The pixels in which two pictures of one size differ by more than a trace, and the box
    around them. */
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> box;
};

Difference differenceBetween (const juce::Image& a, const juce::Image& b)
{
    Difference difference;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! isNear (a.getPixelAt (x, y), b.getPixelAt (x, y).getARGB(), 2))
            {
                ++difference.pixels;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                difference.box = difference.box.isEmpty() ? pixel : difference.box.getUnion (pixel);
            }
    return difference;
}
} // namespace

TEST_F (PracticeApp, TheWindowIsWholeAgainAtOnceWhenTheOpenTakeDialogCloses)
{
    // Without the probe's tone the window shows nothing that changes by itself.
    PrivateXServer server (1600, 1000);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    XSession x (server.getDisplay());
    const auto app = startPracticeApp (server);
    const auto window = waitForStillWindow (x, "Corvane", [] (const XSession::Window&) { return true; });
    ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
    juce::Image before;
    ASSERT_TRUE (XSession::waitUntil (
        [&]
        {
            juce::Thread::sleep (300);
            const auto previous = std::exchange (before, x.grab (window->bounds));
            return previous.isValid() && differenceBetween (previous, before).pixels == 0;
        },
        20000))
        << "the window does not stand still";

    ASSERT_TRUE (chooseFromOptionsMenu (x, *window, openTakeItem));
    const auto dialog = waitForStillWindow (x, "Open take", [] (const XSession::Window&) { return true; });
    ASSERT_TRUE (dialog.has_value()) << "no file dialog";
    x.click (dialog->bounds.getBottomLeft() + juce::Point<int> (10, -10));
    x.pressKey ("Escape");
    ASSERT_TRUE (XSession::waitUntil ([&] { return ! x.findWindow ("Open take").has_value(); }, 5000));

    // Nothing moves the mouse from now on: the window has the keys again, as before the dialog
    // (its title bar says so), and what the dialog covered, the plot among it, is drawn again.
    Difference left;
    EXPECT_TRUE (XSession::waitUntil (
        [&] { return (left = differenceBetween (before, x.grab (window->bounds))).pixels == 0; }, 5000))
        << left.pixels << " pixels differ within " << left.box.toString() << " of the window";
}
