// Renders the pitch plot for real, in a window on the test's X server (Mesa's llvmpipe under
// Xvfb), and checks the pixels it reads back. A machine without a display or without an
// OpenGL 3.2 core context fails these tests rather than skipping them.
#include "OpenGLComponent.h"
#include "GuiTestSupport.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace testing_support;

namespace
{
constexpr int plotWidth = 622;
constexpr int plotHeight = 532;

struct Rgb
{
    int r, g, b;
};

const Rgb clearColour { 40, 45, 53 };
const Rgb rootLineColour { 149, 222, 255 };
const Rgb otherLineColour { 79, 86, 100 };
const Rgb accentColour { 255, 187, 36 };
const Rgb markerColour { 255, 241, 211 };
// 0.10980392, 0.12352941, 0.14549020 of full scale
const Rgb undetectableColour { 28, 31, 37 };

::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, Rgb expected, int tolerance = 2)
{
    const auto c = image.getPixelAt (x, y);
    const auto off = [&] (int actual, int wanted) { return std::abs (actual - wanted) > tolerance; };
    if (off (c.getRed(), expected.r) || off (c.getGreen(), expected.g) || off (c.getBlue(), expected.b))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is (" << int (c.getRed()) << ", " << int (c.getGreen()) << ", "
               << int (c.getBlue()) << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
    return ::testing::AssertionSuccess();
}

/** A processor and its plot on screen. */
class PlotOnScreen
{
public:
    /** On demand, the plot draws only what changes; the pixel tests watch every frame. */
    enum class Drawing
    {
        everyFrame,
        onDemand,
    };

    explicit PlotOnScreen (int rootNote = 60, int width = plotWidth, int height = plotHeight,
                           Drawing drawing = Drawing::everyFrame)
        : processor (makeProcessor (48000.0, 2, 0))
    {
        processor->rootNoteRequest = rootNote;
        processSilence (*processor, 1);
        plot = std::make_unique<OpenGLComponent> (*processor);
        if (drawing == Drawing::everyFrame)
            plot->keepRepainting();
        plot->setBounds (0, 0, width, height);
        if (drawing == Drawing::everyFrame)
            show();
    }

    ~PlotOnScreen()
    {
        plot = nullptr;
        pumpMessagesFor (20);
    }

    void show()
    {
        plot->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        plot->setVisible (true);
        // The lines and labels are painted on the message thread once the context asks for
        // them, and uploaded on a frame after that.
        const auto draws = plot->getPlotImageDrawCount();
        const auto ready = pumpMessagesUntil (
            [this, draws]
            {
                return plot->areProgramsReady() &&
                       (plot->getPlotImageDrawCount() > draws || plot->isDrawingNothing()) &&
                       plot->getRenderedFrameCount() > 2;
            });
        pumpMessagesUntil ([this, frames = plot->getRenderedFrameCount()]
                           { return plot->getRenderedFrameCount() > frames + 1; });
        EXPECT_TRUE (ready) << "no OpenGL 3.2 core context rendered (is there a display with GL?)";
    }

    /** Shows a plot that draws on demand: waits for its layer to be painted and for a frame
        after that. */
    void showOnDemand()
    {
        plot->addToDesktop (0);
        plot->setVisible (true);
        const auto ready = pumpMessagesUntil ([this] { return plot->getPlotImageDrawCount() > 0; });
        const auto painted = plot->getRenderedFrameCount();
        EXPECT_TRUE (ready && pumpMessagesUntil ([&] { return plot->getRenderedFrameCount() > painted; }));
    }

    void hide()
    {
        takeOffDesktop (*plot);
        pumpMessagesFor (50);
    }

    /** Lets the renderer pick up changes, then reads back a fresh frame. */
    juce::Image capture()
    {
        const auto frames = plot->getRenderedFrameCount();
        pumpMessagesUntil ([&] { return plot->getRenderedFrameCount() > frames + 2; });
        plot->requestCapture();
        EXPECT_TRUE (pumpMessagesUntil ([this] { return plot->captureDone(); }));
        return plot->capturedImage();
    }

    std::vector<corvane::TuningLine> lines() const
    {
        return corvane::buildTuningLines (
            { processor->latchedRootNote.load(), corvane::TuningSystem::equalTemperament, corvane::Scale::major,
              corvane::DisplayRange::twoOctaves, static_cast<float> (plot->getWidth()),
              static_cast<float> (plot->getHeight()), corvane::normalPlotMetrics, corvane::Yardstick {} });
    }

    std::unique_ptr<CorvanepluginAudioProcessor> processor;
    std::unique_ptr<OpenGLComponent> plot;
};

/** A pixel row that a line of the given thickness covers completely, if its centre allows. */
std::optional<int> fullyCoveredRow (float centreY, float thickness)
{
    const auto row = static_cast<int> (std::floor (centreY));
    if (centreY - thickness / 2.0f <= static_cast<float> (row) &&
        static_cast<float> (row + 1) <= centreY + thickness / 2.0f)
        return row;
    return std::nullopt;
}

float midX()
{
    return (corvane::plotLeft (corvane::normalPlotMetrics) +
            corvane::plotRight (corvane::normalPlotMetrics, plotWidth)) /
           2.0f;
}
} // namespace

TEST (PlotRendering, ClearColourLinesAndLabels)
{
    PlotOnScreen screen;
    const auto image = screen.capture();
    ASSERT_EQ (image.getWidth(), plotWidth);
    ASSERT_EQ (image.getHeight(), plotHeight);

    const auto lines = screen.lines();
    ASSERT_EQ (lines.size(), 15u);
    const auto x = static_cast<int> (midX());

    // Half-way between two lines nothing is drawn at root 60 and 48 kHz.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE (colourNear (image, x, static_cast<int> ((lines[i].y + lines[i + 1].y) / 2.0f), clearColour));

    int checked = 0;
    for (const auto& line : lines)
    {
        const auto thickness = line.isRoot ? 3.0f : 1.75f;
        if (const auto row = fullyCoveredRow (line.y, thickness))
        {
            EXPECT_TRUE (colourNear (image, x, *row, line.isRoot ? rootLineColour : otherLineColour)) << line.midiNote;
            ++checked;
        }
    }
    EXPECT_GE (checked, 5);

    // Labels: some text in the root colour in both gutters beside the root line.
    const auto root = std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.midiNote == 60; });
    const auto hasRootText = [&] (int x0, int x1)
    {
        for (int px = x0; px < x1; ++px)
            for (int py = static_cast<int> (root->y) - 6; py <= static_cast<int> (root->y) + 6; ++py)
                if (image.getPixelAt (px, py).getBlue() > 200 && image.getPixelAt (px, py).getRed() > 100)
                    return true;
        return false;
    };
    EXPECT_TRUE (hasRootText (0, 36)) << "note name";
    EXPECT_TRUE (hasRootText (plotWidth - 24, plotWidth)) << "interval label";

    // Every pixel is opaque, and the capture is top row first.
    for (int py = 0; py < plotHeight; py += 37)
        for (int px = 0; px < plotWidth; px += 41)
            ASSERT_EQ (image.getPixelAt (px, py).getAlpha(), 255);
}

TEST (PlotRendering, UndetectableBandsAtTheEdgesOfTheRange)
{
    // One plot on screen at a time.
    {
        // At root 78 the two octaves reach above what the detector reports at 48 kHz (1077 Hz).
        PlotOnScreen high (78);
        const auto image = high.capture();
        const auto yHigh =
            corvane::pitchToY (1077.1647f, corvane::rootFrequency (78), corvane::DisplayRange::twoOctaves, plotHeight);
        ASSERT_GT (yHigh, 20.0f);
        EXPECT_TRUE (colourNear (image, 2, static_cast<int> (yHigh / 2.0f), undetectableColour))
            << "upper band, top rows";
        EXPECT_TRUE (colourNear (image, 2, plotHeight - 3, clearColour)) << "no lower band";
    }
    {
        // At root 36 the lower edge of the range (63.5 Hz) lies inside the plot.
        PlotOnScreen low (36);
        const auto image = low.capture();
        const auto yLow =
            corvane::pitchToY (63.544f, corvane::rootFrequency (36), corvane::DisplayRange::twoOctaves, plotHeight);
        ASSERT_LT (yLow, plotHeight - 20.0f);
        EXPECT_TRUE (colourNear (image, 2, plotHeight - 3, undetectableColour)) << "lower band";
        EXPECT_TRUE (colourNear (image, 2, 3, clearColour)) << "no upper band";
    }
}

TEST (PlotRendering, TheUpperBandFollowsTheHighestNote)
{
    // At root 78 the band above 1077 Hz covers the top of the plot; with the highest note at C8
    // the detector reports up to 4309 Hz, above the plot's top, and the band is gone. Back at C6
    // it returns.
    PlotOnScreen high (78);
    const auto yHigh =
        corvane::pitchToY (1077.1647f, corvane::rootFrequency (78), corvane::DisplayRange::twoOctaves, plotHeight);
    ASSERT_GT (yHigh, 20.0f);
    const auto probeY = static_cast<int> (yHigh / 2.0f);
    ASSERT_LT (
        corvane::pitchToY (4308.6588f, corvane::rootFrequency (78), corvane::DisplayRange::twoOctaves, plotHeight),
        0.0f);

    EXPECT_TRUE (colourNear (high.capture(), 2, probeY, undetectableColour)) << "C6";
    high.processor->setHighestNote (108);
    EXPECT_TRUE (colourNear (high.capture(), 2, probeY, clearColour)) << "C8";
    high.processor->setHighestNote (corvane::defaultHighestNote);
    EXPECT_TRUE (colourNear (high.capture(), 2, probeY, undetectableColour)) << "C6 again";
}

TEST (PlotRendering, StagedMajorThirdLightsItsRow)
{
    PlotOnScreen screen;
    screen.processor->displayOverride.store (corvane::settings::DisplayOverride::staged, std::memory_order_release);
    const auto lines = screen.lines();
    const auto x = static_cast<int> (midX());

    auto image = screen.capture();
    int checked = 0;
    for (const auto& line : lines)
    {
        const auto row = fullyCoveredRow (line.y, line.isRoot ? 3.0f : 1.75f);
        if (! row)
            continue;
        const auto expected = line.midiNote == 64 ? accentColour : (line.isRoot ? rootLineColour : otherLineColour);
        EXPECT_TRUE (colourNear (image, x, *row, expected)) << "line " << line.midiNote;
        ++checked;
    }
    EXPECT_GE (checked, 5);

    const auto e4 = *std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.midiNote == 64; });
    const auto e4Row = fullyCoveredRow (e4.y, 1.75f).value_or (static_cast<int> (e4.y));
    EXPECT_TRUE (colourNear (image, x, e4Row, accentColour, 40)) << "lit while the deviation is below the limit";

    // A zero deviation is not below a limit of zero: nothing lights.
    screen.processor->inTuneCents = 0.0f;
    image = screen.capture();
    EXPECT_FALSE (colourNear (image, x, e4Row, accentColour, 40));
    screen.processor->inTuneCents = 0.001f;
    image = screen.capture();
    EXPECT_TRUE (colourNear (image, x, e4Row, accentColour, 40));
}

TEST (PlotRendering, MarkerHasOnePixelSoftEdges)
{
    PlotOnScreen screen;
    screen.processor->displayOverride.store (corvane::settings::DisplayOverride::staged, std::memory_order_release);
    const auto image = screen.capture();

    // Beside the line area, before the interval labels begin.
    const auto x = static_cast<int> (corvane::plotRight (corvane::normalPlotMetrics, plotWidth)) + 2;
    const auto frequency = corvane::rootFrequency (60) * 1.2599211f;
    const auto centre =
        corvane::pitchToY (frequency, corvane::rootFrequency (60), corvane::DisplayRange::twoOctaves, plotHeight);

    int partial = 0;
    for (int row = static_cast<int> (centre) - 3; row <= static_cast<int> (centre) + 3; ++row)
    {
        // Coverage of a pixel whose centre lies d from the band centre: a ramp one pixel wide
        // around each edge of the 2 px band (half thickness 1, half pixel 0.5 at scale 1).
        const auto d = std::abs (static_cast<float> (row) + 0.5f - centre);
        const auto coverage = std::clamp (1.5f - d, 0.0f, 1.0f);
        const Rgb expected {
            static_cast<int> (std::lround (markerColour.r * coverage + clearColour.r * (1.0f - coverage))),
            static_cast<int> (std::lround (markerColour.g * coverage + clearColour.g * (1.0f - coverage))),
            static_cast<int> (std::lround (markerColour.b * coverage + clearColour.b * (1.0f - coverage)))
        };
        EXPECT_TRUE (colourNear (image, x, row, expected, 3)) << "row " << row << ", coverage " << coverage;
        partial += (coverage > 0.0f && coverage < 1.0f) ? 1 : 0;
    }
    EXPECT_GE (partial, 1) << "the band's edges fall between pixel rows";
}

namespace
{
/** Renders a history of G4 with a gap of no pitch between the ages of 50 and 80 frames, stored in
    the ring with the given fill and write position, and checks the wash under it. */
void expectHistoryWashWithGaps (int count, int writeIndex)
{
    PlotOnScreen screen;
    auto& history = screen.processor->overrideHistory;
    history = {};
    history.count = count;
    history.writeIndex = writeIndex;
    const auto pitch = corvane::rootFrequency (67); // G4
    for (int age = 0; age < 300; ++age)
    {
        const auto slot = (writeIndex - 1 - age + corvane::PitchHistory::capacity) % corvane::PitchHistory::capacity;
        history.frequencies[static_cast<size_t> (slot)] = (age >= 50 && age < 80) ? 0.0f : pitch;
    }
    screen.processor->displayOverride.store (corvane::settings::DisplayOverride::history, std::memory_order_release);
    const auto image = screen.capture();

    const auto period = static_cast<float> (2048.0 / 48000.0);
    const auto left = corvane::plotLeft (corvane::normalPlotMetrics);
    const auto right = corvane::plotRight (corvane::normalPlotMetrics, plotWidth);
    const auto xOfAge = [&] (int age) { return static_cast<int> (corvane::ageToX (age * period, 7.25f, left, right)); };

    // Below the pitch and half-way between two lines, where only the wash can be.
    const auto lines = screen.lines();
    const auto f4 = std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.midiNote == 65; });
    ASSERT_NE (f4, lines.begin());
    const auto y = static_cast<int> ((f4->y + std::prev (f4)->y) / 2.0f); // between E4 and F4
    const Rgb washed { 40 + 17, 45 + 33, 53 + 38 }; // clear + 0.3 of the wash colour (55, 109, 127)

    EXPECT_TRUE (colourNear (image, xOfAge (20), y, washed, 3)) << "wash under a voiced stretch";
    EXPECT_TRUE (colourNear (image, xOfAge (65), y, clearColour)) << "gap where the history has no pitch";
    EXPECT_TRUE (colourNear (image, xOfAge (120), y, washed, 3));
    EXPECT_TRUE (colourNear (image, xOfAge (175) - 2, y, clearColour)) << "older than the shown history";

    const auto abovePitch = static_cast<int> (
        corvane::pitchToY (pitch * 1.1f, corvane::rootFrequency (60), corvane::DisplayRange::twoOctaves, plotHeight));
    EXPECT_TRUE (colourNear (image, xOfAge (20), abovePitch - 4, clearColour)) << "nothing above the pitch";
}
} // namespace

// The same history, laid out in the ring as after 300 frames and as after many more, once the
// ring has wrapped: the newest frames then sit at its start and the older ones at its end.
TEST (PlotRendering, HistoryWashWithGaps)
{
    struct Layout
    {
        const char* name;
        int count;
        int writeIndex;
    };
    const Layout layouts[] = {
        { "not yet wrapped", 300, 300 },
        { "wrapped", corvane::PitchHistory::capacity, 60 },
    };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        expectHistoryWashWithGaps (layout.count, layout.writeIndex);
    }
}

TEST (PlotRendering, ScheduledCaptureWritesOnePngOnFrame240)
{
    const auto file = juce::File::createTempFile (".png");
    setenv ("CORVANE_CAPTURE_OUT", file.getFullPathName().toRawUTF8(), 1);
    PlotOnScreen screen (60, 300, 200);
    unsetenv ("CORVANE_CAPTURE_OUT");

    EXPECT_EQ (screen.plot->getCapturePath(), file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return screen.plot->captureDone(); }, 60000));
    // Not before the 240th frame, whenever that came: on a busy machine the first layer may be
    // painted only after it, and the capture waits for the first complete frame after that.
    EXPECT_GE (screen.plot->getReadBackFrame(), FrameCapture::scheduledFrame);
    EXPECT_GE (screen.plot->getRenderedFrameCount(), 240);

    const auto png = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (png.isValid());
    EXPECT_EQ (png.getWidth(), 300);
    EXPECT_EQ (png.getHeight(), 200);
    EXPECT_TRUE (colourNear (png, 150, 2, clearColour));

    ASSERT_TRUE (file.deleteFile());
    const auto frames = screen.plot->getRenderedFrameCount();
    pumpMessagesUntil ([&] { return screen.plot->getRenderedFrameCount() > frames + 30; });
    EXPECT_FALSE (file.existsAsFile()) << "written once only";

    // A request afterwards is served by the next frame and writes the file again.
    screen.plot->requestCapture();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return screen.plot->captureDone(); }));
    EXPECT_TRUE (file.existsAsFile());
    file.deleteFile();
}

// A plot that shows nothing new is not drawn again; a new reading, a setting and a capture
// each bring frames, and once they are drawn the plot rests again.
TEST (PlotRendering, OnDemandAFrameIsDrawnOnlyWhenWhatThePlotShowsChanges)
{
    PlotOnScreen screen (60, plotWidth, plotHeight, PlotOnScreen::Drawing::onDemand);
    ProcessorTestAccess::stopAnalysisThread (*screen.processor);
    screen.showOnDemand();
    ASSERT_FALSE (screen.plot->isRepaintingContinuously());

    auto& plot = *screen.plot;
    // Frames drawn while the message loop runs for a while and nothing changes: none once the
    // plot has rested, however slow the machine.
    const auto framesWhileResting = [&plot]
    {
        pumpMessagesFor (300);
        const auto before = plot.getRenderedFrameCount();
        pumpMessagesFor (600);
        return plot.getRenderedFrameCount() - before;
    };
    EXPECT_EQ (framesWhileResting(), 0) << "an idle plot is not redrawn";

    const auto drawsAFrame = [&plot] (auto&& change)
    {
        const auto before = plot.getRenderedFrameCount();
        change();
        return pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() > before; });
    };

    corvane::PitchReading sung;
    sung.frequencyHz = 329.6276f;
    sung.nearestNote = corvane::NearestNote { 64, 0.0f, 4 };
    EXPECT_TRUE (drawsAFrame ([&] { ProcessorTestAccess::publishReading (*screen.processor, sung); }))
        << "a new reading";
    EXPECT_EQ (framesWhileResting(), 0) << "a steady reading is drawn once";

    EXPECT_TRUE (
        drawsAFrame ([&] { screen.processor->parameters.getParameter ("scale")->setValueNotifyingHost (0.0f); }))
        << "a setting";
    EXPECT_EQ (framesWhileResting(), 0);

    EXPECT_TRUE (drawsAFrame ([&] { screen.processor->setHighestNote (100); })) << "the highest note";
    EXPECT_EQ (framesWhileResting(), 0);

    EXPECT_TRUE (drawsAFrame ([&] { ProcessorTestAccess::publishReading (*screen.processor, {}); }))
        << "the pitch going away";
    EXPECT_EQ (framesWhileResting(), 0);

    // A read-back asked of a resting plot gets its frame, showing the plot as it stands.
    plot.requestCapture();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return plot.captureDone(); }));
    EXPECT_TRUE (colourNear (plot.capturedImage(), plotWidth / 2, 2, clearColour));
}

TEST (PlotRendering, NoCaptureWithoutTheSwitchOrARequest)
{
    PlotOnScreen screen (60, 200, 100);
    EXPECT_TRUE (screen.plot->captureDone());
    pumpMessagesUntil ([&] { return screen.plot->getRenderedFrameCount() > 250; }, 60000);
    EXPECT_FALSE (screen.plot->capturedImage().isValid());
}

TEST (PlotRendering, DrawNothingOnlyClears)
{
    setenv ("CORVANE_PROFILE_DRAW_NOTHING", "1", 1);
    PlotOnScreen screen;
    unsetenv ("CORVANE_PROFILE_DRAW_NOTHING");
    ASSERT_TRUE (screen.plot->isDrawingNothing());
    screen.processor->displayOverride.store (corvane::settings::DisplayOverride::staged, std::memory_order_release);

    const auto image = screen.capture();
    for (int y = 0; y < plotHeight; y += 3)
        for (int x = 0; x < plotWidth; x += 7)
            ASSERT_TRUE (colourNear (image, x, y, clearColour, 0));
}

TEST (PlotRendering, ContextComesAndGoesWithoutLeakingGLObjects)
{
    PlotOnScreen screen;
    EXPECT_EQ (screen.plot->liveGLObjectCount(), 7);

    for (int cycle = 0; cycle < 25; ++cycle)
    {
        screen.hide();
        ASSERT_EQ (screen.plot->liveGLObjectCount(), 0) << "cycle " << cycle;
        screen.show();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return screen.plot->liveGLObjectCount() == 7; })) << "cycle " << cycle;
    }

    const auto image = screen.capture();
    const auto lines = screen.lines();
    const auto root = *std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.midiNote == 60; });
    EXPECT_TRUE (colourNear (image, static_cast<int> (midX()), static_cast<int> (std::floor (root.y)), rootLineColour))
        << "still rendering after the context was re-created";
}

TEST (PlotRendering, SpellingRedrawsTheImageWithoutRebuildingTheLines)
{
    PlotOnScreen screen;
    screen.capture();
    const auto builds = screen.plot->getLayoutBuildCount();
    const auto draws = screen.plot->getPlotImageDrawCount();

    screen.processor->parameters.getParameter ("noteSpelling")->setValueNotifyingHost (1.0f);
    screen.capture();
    EXPECT_EQ (screen.plot->getLayoutBuildCount(), builds);
    EXPECT_EQ (screen.plot->getPlotImageDrawCount(), draws + 1);

    screen.processor->parameters.getParameter ("scale")->setValueNotifyingHost (0.0f);
    screen.capture();
    EXPECT_EQ (screen.plot->getLayoutBuildCount(), builds + 1);
    EXPECT_EQ (screen.plot->getPlotImageDrawCount(), draws + 2);

    // An idle stretch of frames rebuilds nothing.
    screen.capture();
    EXPECT_EQ (screen.plot->getPlotImageDrawCount(), draws + 2);
}

// The message thread lays out the labels of every control at any moment, and the framework's
// text layout is not safe on two threads at once: the plot's lines and labels are painted on
// the message thread too. While it is busy, the OpenGL thread goes on drawing the layer it
// has, and a read-back waits for the new one.
TEST (PlotRendering, TheLayerIsPaintedOnlyWhenTheMessageThreadIsFree)
{
    PlotOnScreen screen (61); // D flat major: every other name changes with the spelling
    const auto flats = screen.capture();
    const auto draws = screen.plot->getPlotImageDrawCount();

    // Frames rendered while the message thread does nothing else.
    const auto busyFor = [&] (int frames)
    {
        const auto until = screen.plot->getRenderedFrameCount() + frames;
        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
        while (screen.plot->getRenderedFrameCount() < until && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::sleep (5);
        return screen.plot->getRenderedFrameCount() >= until;
    };

    screen.processor->parameters.getParameter ("noteSpelling")->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (busyFor (10)) << "frames go on while the message thread is busy";
    EXPECT_EQ (screen.plot->getPlotImageDrawCount(), draws);
    screen.plot->requestCapture();
    ASSERT_TRUE (busyFor (5));
    EXPECT_FALSE (screen.plot->captureDone()) << "read back before its layer was painted";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return screen.plot->captureDone(); }));
    EXPECT_EQ (screen.plot->getPlotImageDrawCount(), draws + 1);
    const auto sharps = screen.plot->capturedImage();
    const auto gutter =
        juce::Rectangle<int> (0, 0, static_cast<int> (corvane::plotLeft (corvane::normalPlotMetrics)), plotHeight);
    const auto gutterDiffers = [&]
    {
        for (int y = gutter.getY(); y < gutter.getBottom(); ++y)
            for (int x = gutter.getX(); x < gutter.getRight(); ++x)
                if (sharps.getPixelAt (x, y) != flats.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (gutterDiffers()) << "the read-back shows the new spelling's note names";
}

TEST (PlotSwitches, ReadOnceAtConstruction)
{
    struct Case
    {
        const char* multisampling;
        const char* drawNothing;
        const char* capture;
        int expectedLevel;
        bool expectedDrawNothing;
        const char* expectedCapture;
    };
    const Case cases[] = {
        { "4", "1", "/tmp/a.png", 4, true, "/tmp/a.png" },
        { "4x", "2", " /tmp/b.png", 4, true, " /tmp/b.png" }, // taken as given, not trimmed
        { "x4", "0", "", 0, false, "" },
        { "-2", "-1", nullptr, 0, false, "" },
        { "  8", "word", nullptr, 8, false, "" },
        { nullptr, nullptr, nullptr, 0, false, "" },
    };
    auto processor = makeProcessor();
    for (const auto& c : cases)
    {
        const auto set = [] (const char* name, const char* value)
        {
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        };
        set ("CORVANE_MULTISAMPLING", c.multisampling);
        set ("CORVANE_PROFILE_DRAW_NOTHING", c.drawNothing);
        set ("CORVANE_CAPTURE_OUT", c.capture);
        OpenGLComponent plot (*processor);

        // Changing the environment afterwards reaches only components made later.
        setenv ("CORVANE_MULTISAMPLING", "2", 1);
        setenv ("CORVANE_PROFILE_DRAW_NOTHING", "1", 1);
        setenv ("CORVANE_CAPTURE_OUT", "/tmp/other.png", 1);

        EXPECT_EQ (plot.getMultisamplingLevel(), c.expectedLevel) << (c.multisampling ? c.multisampling : "unset");
        EXPECT_EQ (plot.isDrawingNothing(), c.expectedDrawNothing) << (c.drawNothing ? c.drawNothing : "unset");
        EXPECT_EQ (plot.getCapturePath(), c.expectedCapture);
        EXPECT_EQ (plot.captureDone(), juce::String (c.expectedCapture).isEmpty());
    }
    unsetenv ("CORVANE_MULTISAMPLING");
    unsetenv ("CORVANE_PROFILE_DRAW_NOTHING");
    unsetenv ("CORVANE_CAPTURE_OUT");
}

TEST (PlotSwitches, FourfoldMultisamplingRendersOnThisMachine)
{
    setenv ("CORVANE_MULTISAMPLING", "4", 1);
    PlotOnScreen screen;
    unsetenv ("CORVANE_MULTISAMPLING");
    ASSERT_EQ (screen.plot->getMultisamplingLevel(), 4);
    EXPECT_TRUE (screen.plot->areProgramsReady());

    const auto image = screen.capture();
    const auto lines = screen.lines();
    const auto root = *std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.midiNote == 60; });
    EXPECT_TRUE (
        colourNear (image, static_cast<int> (midX()), static_cast<int> (std::floor (root.y)), rootLineColour, 8));
}

TEST (PlotSwitches, DrawNothingStillSpinsEveryFrame)
{
    setenv ("CORVANE_PROFILE_DRAW_NOTHING", "1", 1);
    setenv ("CORVANE_PROFILE_SPIN_MS", "5", 1);
    PlotOnScreen screen;
    unsetenv ("CORVANE_PROFILE_DRAW_NOTHING");
    unsetenv ("CORVANE_PROFILE_SPIN_MS");
    ASSERT_DOUBLE_EQ (screen.processor->profileSpinSeconds, 0.005);

    // A lower bound only: each frame busy-waits at least 5 ms, however idle the machine.
    const auto startFrames = screen.plot->getRenderedFrameCount();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return screen.plot->getRenderedFrameCount() >= startFrames + 20; }));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (elapsed, 19 * 5.0);

    const auto image = screen.capture();
    EXPECT_TRUE (colourNear (image, plotWidth / 2, plotHeight / 2, clearColour, 0));
}

// Two instances with their windows open, as in a host's session: both plots render, and both
// close again, over and over.
TEST (PlotRendering, TwoPlotsOnScreenAtOnceComeAndGo)
{
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE (round);
        PlotOnScreen high (78);
        PlotOnScreen low (36);
        const auto highImage = high.capture();
        const auto lowImage = low.capture();
        EXPECT_TRUE (colourNear (highImage, 2, 3, undetectableColour));
        EXPECT_TRUE (colourNear (lowImage, 2, plotHeight - 3, undetectableColour));
    }
}

namespace
{
/** A source that sings one note and holds it, frame by frame, after more silence than the
    history's ring holds: the ring is full from the start, so only its write position tells one
    frame from the next while the reading stays the same. */
class HeldNoteSource final : public PlotSource
{
public:
    static constexpr double sampleRate = 48000.0;

    HeldNoteSource()
    {
        for (int frame = 0; frame < corvane::PitchHistory::capacity + 10; ++frame)
            ringOfFrames.append (0.0f);
        history.store (ringOfFrames);

        held.frequencyHz = corvane::rootFrequency (67); // G4, in tune
        held.nearestNote = corvane::NearestNote { 67, 0.0f, 7 };
        reading.store (held);
    }

    /** One more analysis frame of the held note. [message thread] */
    void holdOneMoreFrame()
    {
        ringOfFrames.append (*held.frequencyHz);
        history.store (ringOfFrames);
    }

    Choices plotChoices() const noexcept override { return {}; }
    Settings plotSettings() const noexcept override
    {
        return { corvane::settings::historySeconds, corvane::inTuneWindowCents, 1.1f, 0.0 };
    }
    double analysisSampleRate() const noexcept override { return sampleRate; }
    corvane::PitchReading shownReading() const noexcept override { return reading.load(); }
    corvane::PitchHistory shownHistory() const noexcept override { return history.load(); }

private:
    corvane::PitchReading held;
    corvane::PitchHistory ringOfFrames; // [message thread]
    corvane::SequencedRecord<corvane::PitchReading> reading;
    corvane::SequencedRecord<corvane::PitchHistory> history;
};
} // namespace

// Drawing on demand, a note held longer than the plot's history (7.25 s) keeps scrolling: once
// the ring is full its count no longer changes, and a steady reading does not either, so each
// new frame of the history must bring a new picture by its write position alone.
TEST (PlotRendering, OnDemandAHeldNoteKeepsScrollingOnceTheRingIsFull)
{
    HeldNoteSource source;
    OpenGLComponent plot (source);
    plot.setBounds (0, 0, plotWidth, plotHeight);
    plot.addToDesktop (0);
    plot.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return plot.getPlotImageDrawCount() > 0; }));
    ASSERT_FALSE (plot.isRepaintingContinuously());

    const auto period = static_cast<float> (2048.0 / HeldNoteSource::sampleRate);
    const auto left = corvane::plotLeft (corvane::normalPlotMetrics);
    const auto right = corvane::plotRight (corvane::normalPlotMetrics, plotWidth);
    const auto historySeconds = corvane::settings::historySeconds;
    const auto shownFrames = static_cast<int> (std::ceil (historySeconds / period));
    // Below the note, where only the wash can be.
    const auto y = static_cast<int> (corvane::pitchToY (corvane::rootFrequency (64), corvane::rootFrequency (60),
                                                        corvane::DisplayRange::twoOctaves, plotHeight)) -
                   3;
    const Rgb washed { 40 + 17, 45 + 33, 53 + 38 };

    // A frame is drawn for each new frame of the note, the wash reaching further to the left,
    // until the note fills the history and on past it.
    for (int heldFrames = 1; heldFrames <= shownFrames + 20; ++heldFrames)
    {
        SCOPED_TRACE ("held for " + std::to_string (heldFrames) + " frames");
        const auto before = plot.getRenderedFrameCount();
        source.holdOneMoreFrame();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() > before; }, 5000))
            << "the picture stopped scrolling";

        if (heldFrames % 40 != 0 || heldFrames >= shownFrames)
            continue;
        plot.requestCapture();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return plot.captureDone(); }));
        const auto image = plot.capturedImage();
        const auto edge = corvane::ageToX (static_cast<float> (heldFrames - 1) * period, historySeconds, left, right);
        EXPECT_TRUE (colourNear (image, static_cast<int> (edge) + 3, y, washed, 3)) << "the wash, up to the onset";
        EXPECT_TRUE (colourNear (image, static_cast<int> (edge) - 3, y, clearColour)) << "silence before it";
    }
    takeOffDesktop (plot);
}
