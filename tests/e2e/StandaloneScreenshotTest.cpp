// The real standalone app, end to end: started on the test's X server with a JACK server on its
// dummy backend (started and stopped here), it must take its demonstration screenshot, and the
// picture must show what the window shows.
#include "e2e/ChildUnderTest.h"
#include "e2e/DummyJackServer.h"
#include "e2e/PixelChecks.h"
#include "e2e/PrivateXServer.h"
#include "presentation/Layout.h"
#include "presentation/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
class StandaloneScreenshot : public ::testing::Test
{
protected:
    static inline std::unique_ptr<DummyJackServer> jack;

    static void SetUpTestSuite() { jack = std::make_unique<DummyJackServer> ("corvane-e2e"); }
    static void TearDownTestSuite() { jack = nullptr; }

    juce::File directory = juce::File::createTempFile ("corvane-e2e");
    juce::File out = directory.getChildFile ("stdout.txt");
    juce::File err = directory.getChildFile ("stderr.txt");

    void SetUp() override { ASSERT_TRUE (directory.createDirectory()); }
    void TearDown() override { directory.deleteRecursively(); }

    /** Runs the app until it reports on its run or the time is up; its output stays in files. */
    void runApp (const juce::String& screenshotPath, bool withAudio,
                 const std::map<std::string, std::string>& moreEnvironment = {}, int timeoutMs = 40000)
    {
        std::map<std::string, std::string> environment {
            { "CORVANE_SCREENSHOT_OUT", screenshotPath.toStdString() },
            { "HOME", directory.getFullPathName().toStdString() }, // no saved device settings
            { "JACK_DEFAULT_SERVER", withAudio ? jack->getName() : "corvane-test-no-server-here" },
            { "JACK_NO_START_SERVER", "1" },
        };
        for (const auto& [name, value] : moreEnvironment)
            environment[name] = value;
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
    const auto lines = corvane::buildTuningLines ({ 60, corvane::TuningSystem::equalTemperament, corvane::Scale::major,
                                                    corvane::DisplayRange::twoOctaves, 622.0f, 532.0f,
                                                    corvane::normalPlotMetrics, corvane::Yardstick {} });
    const auto line = [&] (int note)
    { return *std::find_if (lines.begin(), lines.end(), [note] (auto& l) { return l.midiNote == note; }); };
    const auto x = 264 + 60; // the oldest part of the history, sung at the root
    const auto between = [&] (int upper, int lower)
    { return 14 + static_cast<int> ((line (upper).y + line (lower).y) / 2.0f); };
    EXPECT_TRUE (colourNear (image, x, between (72, 71), 0xff282d35)) << "the plot's clear colour above the wash";
    EXPECT_TRUE (colourNear (image, x, 14 + static_cast<int> (line (64).y), 0xffffbb24, 3)) << "E4, sung in tune, lit";
    EXPECT_TRUE (colourNear (image, x, 14 + static_cast<int> (line (65).y), 0xff4f5664, 40)) << "F4 is not lit";

    // The note readout shows the staged reading: E4, exactly in tune, so its deviation in the
    // accent colour.
    namespace palette = corvane::palette;
    EXPECT_GT (countNear (image, { 14, 296, 84, 40 }, palette::lightText, 40), 20) << "the note's name";
    EXPECT_GT (countNear (image, { 98, 296, 138, 40 }, palette::accent, 40), 20) << "the deviation, in tune";

    bool rootNameDrawn = false;
    for (int py = 32; py < 64; ++py)
        for (int px = 50; px < 122; ++px)
            rootNameDrawn = rootNameDrawn || colourNear (image, px, py, 0xff95deff, 30);
    EXPECT_TRUE (rootNameDrawn) << "text in the root-note label";
}

// On a laptop's screen, smaller than the Big window, the picture of the Big window is of the
// window as it is, 1400 x 940, as on any screen: the app does not scale it to fit meanwhile.
TEST_F (StandaloneScreenshot, TheBigWindowAtItsOwnSizeOnASmallScreen)
{
    PrivateXServer server (1366, 768);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    auto environment = server.clientEnvironment();
    environment["CORVANE_WINDOW_SIZE"] = "Big";
    const auto picture = directory.getChildFile ("big.png");
    runApp (picture.getFullPathName(), true, environment);

    EXPECT_EQ (runLines (out), "wrote " + picture.getFullPathName() + " (1400x940)");
    EXPECT_EQ (runLines (err), "");
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_EQ (image.getWidth(), 1400);
    ASSERT_EQ (image.getHeight(), 940);
    // The Big window's switch, on, at the foot of its column: its thumb's centre (the switch
    // at (14, 856), 222 x 24, the thumb 9 px from its right end and 12 px down).
    EXPECT_TRUE (colourNear (image, 227, 868, 0xff95deff, 30)) << "the Big window switch's thumb";
    EXPECT_TRUE (colourNear (image, 5, 600, 0xff282d35)) << "window background";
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
