// The real standalone app, end to end: started on the test's X server with a JACK server on its
// dummy backend (started and stopped here), it must take its demonstration screenshot, and the
// picture must show what the window shows.
#include "presentation/Layout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** A child process with its output in files, ended when the object goes, whatever happened. */
class ChildUnderTest
{
public:
    ChildUnderTest (std::vector<std::string> arguments, const std::map<std::string, std::string>& environment,
                    const juce::File& outFile, const juce::File& errFile)
    {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            if (environment.count (entry.substr (0, entry.find ('='))) == 0)
                envStrings.push_back (entry);
        }
        for (const auto& [name, value] : environment)
            envStrings.push_back (name + "=" + value);

        std::vector<char*> argv, envp;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& e : envStrings)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~ChildUnderTest()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        for (int i = 0; i < 50 && ! hasEnded(); ++i)
            juce::Thread::sleep (20);
        if (! hasEnded())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }

    bool hasEnded()
    {
        if (ended)
            return true;
        ended = waitpid (pid, nullptr, WNOHANG) == pid;
        return ended;
    }

private:
    pid_t pid = -1;
    bool ended = false;
};

class StandaloneScreenshot : public ::testing::Test
{
protected:
    static inline std::unique_ptr<ChildUnderTest> jack;
    static inline std::string jackServer;
    static inline juce::File jackLog;

    static void SetUpTestSuite()
    {
        // One fixed name: JACK keeps only a few servers in its registry and reclaims a dead
        // server's slot only for a server of the same name. The suites that use it take turns.
        jackServer = "corvane-e2e";
        jackLog = juce::File::createTempFile (".log");
        jack = std::make_unique<ChildUnderTest> (
            std::vector<std::string> { "jackd", "--no-realtime", "--name", jackServer, "-d", "dummy", "-r", "48000",
                                       "-p", "512" },
            std::map<std::string, std::string> { { "JACK_NO_AUDIO_RESERVATION", "1" } }, jackLog, jackLog);

        // Ready once a client can list its ports.
        const auto probe = "JACK_DEFAULT_SERVER=" + jackServer + " JACK_NO_START_SERVER=1 jack_lsp > /dev/null 2>&1";
        for (int attempt = 0; attempt < 100 && std::system (probe.c_str()) != 0; ++attempt)
            juce::Thread::sleep (100);
    }

    static void TearDownTestSuite()
    {
        jack = nullptr;
        jackLog.deleteFile();
    }

    juce::File directory = juce::File::createTempFile ("corvane-e2e");
    juce::File out = directory.getChildFile ("stdout.txt");
    juce::File err = directory.getChildFile ("stderr.txt");

    void SetUp() override { ASSERT_TRUE (directory.createDirectory()); }
    void TearDown() override { directory.deleteRecursively(); }

    /** Runs the app until it reports on its run or the time is up; its output stays in files. */
    void runApp (const juce::String& screenshotPath, bool withAudio, int timeoutMs = 40000)
    {
        std::map<std::string, std::string> environment {
            { "CORVANE_SCREENSHOT_OUT", screenshotPath.toStdString() },
            { "HOME", directory.getFullPathName().toStdString() }, // no saved device settings
            { "JACK_DEFAULT_SERVER", withAudio ? jackServer : "corvane-test-no-server-here" },
            { "JACK_NO_START_SERVER", "1" },
        };
        ChildUnderTest app ({ CORVANE_STANDALONE_APP }, environment, out, err);
        ASSERT_TRUE (app.started());

        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (juce::Time::getMillisecondCounter() < end && ! app.hasEnded())
        {
            if (out.loadFileAsString().contains ("\n") || err.loadFileAsString().contains ("screenshot run failed"))
                break;
            juce::Thread::sleep (50);
        }
        juce::Thread::sleep (100); // let the line be flushed whole
    }

    juce::String runLines (const juce::File& file) const
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        lines.removeEmptyStrings();
        juce::StringArray ours;
        for (const auto& line : lines)
            if (line.startsWith ("wrote ") || line.startsWith ("screenshot run failed"))
                ours.add (line);
        return ours.joinIntoString ("\n");
    }
};

::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, juce::uint32 argb, int tolerance = 2)
{
    const auto c = image.getPixelAt (x, y);
    const auto expected = juce::Colour (argb);
    const auto off = [&] (int actual, int wanted) { return std::abs (actual - wanted) > tolerance; };
    if (off (c.getRed(), expected.getRed()) || off (c.getGreen(), expected.getGreen()) ||
        off (c.getBlue(), expected.getBlue()))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.toDisplayString (false)
                                             << ", expected " << expected.toDisplayString (false);
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (StandaloneScreenshot, WritesThePictureOfTheWholeWindow)
{
    // A directory that does not exist yet is created.
    const auto picture = directory.getChildFile ("new/nested/corvane.png");
    runApp (picture.getFullPathName(), true);

    EXPECT_EQ (runLines (out), "wrote " + picture.getFullPathName() + " (900x560)");
    EXPECT_EQ (runLines (err), "");
    ASSERT_TRUE (picture.existsAsFile()) << err.loadFileAsString();

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_EQ (image.getWidth(), 900);
    ASSERT_EQ (image.getHeight(), 560);

    EXPECT_TRUE (colourNear (image, 5, 300, 0xff282d35)) << "window background";
    EXPECT_TRUE (colourNear (image, 231, 434, 0xff63d698)) << "the green light of the level indicator";

    // The plot sits at (264, 14), 622 x 532; its lines as the layout places them.
    const auto lines =
        corvane::buildTuningLines ({ 60, corvane::TuningSystem::equalTemperament, corvane::Scale::major,
                                     corvane::DisplayRange::twoOctaves, 622.0f, 532.0f, corvane::normalPlotMetrics });
    const auto line = [&] (int note)
    { return *std::find_if (lines.begin(), lines.end(), [note] (auto& l) { return l.midiNote == note; }); };
    const auto x = 264 + 60; // the oldest part of the history, sung at the root
    const auto between = [&] (int upper, int lower)
    { return 14 + static_cast<int> ((line (upper).y + line (lower).y) / 2.0f); };
    EXPECT_TRUE (colourNear (image, x, between (72, 71), 0xff282d35)) << "the plot's clear colour above the wash";
    EXPECT_TRUE (colourNear (image, x, 14 + static_cast<int> (line (64).y), 0xffffbb24, 3)) << "E4, sung in tune, lit";
    EXPECT_TRUE (colourNear (image, x, 14 + static_cast<int> (line (65).y), 0xff4f5664, 40)) << "F4 is not lit";

    bool rootNameDrawn = false;
    for (int py = 32; py < 64; ++py)
        for (int px = 50; px < 122; ++px)
            rootNameDrawn = rootNameDrawn || colourNear (image, px, py, 0xff95deff, 30);
    EXPECT_TRUE (rootNameDrawn) << "text in the root-note label";
}

TEST_F (StandaloneScreenshot, GivesUpWithoutAnAudioDevice)
{
    const auto picture = directory.getChildFile ("never.png");
    runApp (picture.getFullPathName(), false);
    EXPECT_EQ (
        runLines (err),
        "screenshot run failed: gave up waiting for the plugin to settle (no audio device, so no sample rate and "
        "no history?)");
    EXPECT_EQ (runLines (out), "");
    EXPECT_FALSE (picture.exists());
}

TEST_F (StandaloneScreenshot, ReportsAPathItCannotWrite)
{
    // A regular file stands where the directory would have to be.
    const auto blocker = directory.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a directory"));
    const auto picture = blocker.getChildFile ("shot.png");
    runApp (picture.getFullPathName(), true);
    EXPECT_EQ (runLines (err), "screenshot run failed: could not write " + picture.getFullPathName());
    EXPECT_EQ (runLines (out), "");
}
