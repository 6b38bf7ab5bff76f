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
#include "presentation/Layout.h"
#include "presentation/Palette.h"

#include <gtest/gtest.h>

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
                                              std::map<std::string, std::string> extraEnvironment = {})
    {
        auto environment = jack->clientEnvironment();
        environment.merge (server.clientEnvironment());
        environment["HOME"] = home.getFullPathName().toStdString();
        environment["CORVANE_WINDOW_SIZE"] = "";
        for (auto& [name, value] : extraEnvironment)
            environment[name] = value;
        return std::make_unique<ChildUnderTest> (std::vector<std::string> { CORVANE_STANDALONE_APP }, environment, out,
                                                 err);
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

    juce::String savedSettings() const { return home.getChildFile (".config/Corvane.settings").loadFileAsString(); }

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

TEST_F (StandaloneApp, BigWindowKeepsItsTitleBarAndColumnOnAScreenTooSmallForIt)
{
    PrivateXServer server (1280, 800);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    const juce::Rectangle<int> screen { 0, 0, 1280, 800 };
    XSession x (server.getDisplay()); // throughout: no reset between the two runs
    {
        const auto app = startApp (server);
        const auto window = waitForApp (x);
        ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
        EXPECT_TRUE (screen.contains (window->bounds)) << "the Normal window fits, and is centred";

        x.click (editorOrigin (*window, editorWidth, editorHeight) + bigWindowSwitch);
        std::optional<XSession::Window> big;
        ASSERT_TRUE (XSession::waitUntil (
            [&] { return (big = x.findWindow ("Corvane")) && big->bounds.getWidth() == bigEditorWidth + 2; }, 5000));
        // The window grows first and then moves.
        XSession::waitUntil ([&] { return (big = x.findWindow ("Corvane")) && big->bounds.getX() == 0; }, 5000);
        ASSERT_TRUE (big.has_value());
        EXPECT_EQ (big->bounds.getPosition(), screen.getPosition()) << "title bar and left column on the screen";
        EXPECT_EQ (editorOrigin (*big, bigEditorWidth, bigEditorHeight).x, 1);

        // The bottom of the column is off the screen; the Options menu offers the switch.
        ASSERT_TRUE (chooseFromOptionsMenu (x, *big, bigWindowItem));
        std::optional<XSession::Window> normal;
        ASSERT_TRUE (XSession::waitUntil (
            [&] { return (normal = x.findWindow ("Corvane")) && normal->bounds.getWidth() == editorWidth + 2; }, 5000));
        EXPECT_TRUE (screen.contains (normal->bounds));
    }
    {
        // Opened Big from the start.
        const auto app = startApp (server, { { "CORVANE_WINDOW_SIZE", "Big" } });
        const auto window = waitForApp (x, bigEditorWidth, bigEditorHeight);
        ASSERT_TRUE (window.has_value()) << err.loadFileAsString();
        EXPECT_EQ (window->bounds.getWidth(), bigEditorWidth + 2);
        EXPECT_EQ (window->bounds.getPosition(), screen.getPosition());
    }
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
