/*
 * Drives one screenshot from a timer, in three phases: settle the stage's settings, root and
 * display, let the plot draw for a few ticks, then capture it. The captured plot is pasted into a
 * snapshot of the editor and written as a PNG. Both success and failure print one line and stop
 * the timer, and one tick limit covers all phases.
 */
#include "ScreenshotRun.h"

#include "devtools/DeveloperSwitches.h"
#include "plot/PngFile.h"
#include "presentation/StagedDemonstration.h"

#include <cstdio>

namespace
{
constexpr auto giveUpMessage =
    "gave up waiting for the plugin to settle (no audio device, so no sample rate and no history?)";
} // namespace

ScreenshotRun::ScreenshotRun (DemonstrationStage& stageToSet, juce::Component& editorToShoot,
                              OpenGLComponent& plotToRead)
    : stage (stageToSet)
    , editor (editorToShoot)
    , plot (plotToRead)
    , output (requestedOutput (stageToSet))
{
    // Without an output file the timer never starts, so the object stays idle.
    if (output == juce::File())
        return;

    // The staged demonstration is drawn frame after frame, as a live plot would be.
    plot.keepRepainting();
    startTimer (tickIntervalMs);
}

ScreenshotRun::~ScreenshotRun()
{
    stopTimer();
}

juce::File ScreenshotRun::requestedOutput (const DemonstrationStage& stageToSet)
{
    // A host's process environment is none of the plug-in's business: only the standalone app
    // looks at the variable.
    if (! stageToSet.runsAsStandaloneApp())
        return {};

    return DeveloperSwitches::fileAt (DeveloperSwitches::text (DeveloperSwitches::screenshotOut).trim());
}

void ScreenshotRun::timerCallback()
{
    if (ticks++ >= maximumTicks)
    {
        fail (giveUpMessage);
        return;
    }

    // Counts from 0 in each phase: with showingTicks at 3, the capture is requested on the third
    // tick, where this is 2.
    const auto tickOfPhase = ticksInPhase++;
    switch (phase)
    {
        case Phase::settling:
            settle();
            break;
        case Phase::showing:
            if (tickOfPhase >= showingTicks - 1)
            {
                plot.requestCapture();
                enterPhase (Phase::capturing);
            }
            break;
        case Phase::capturing:
            if (plot.captureDone())
                composeAndWrite();
            break;
    }
}

void ScreenshotRun::settle()
{
    const auto sampleRate = stage.stageSampleRate();
    // The rate is 0 until the processor is prepared; the next tick tries again.
    if (! (sampleRate > 0.0))
        return;

    if (! parametersApplied)
    {
        stage.applyDefaultSettings();
        // Staged after the defaults, since a change of the tuning system parameter clears the
        // yardstick's tuning.
        if (const auto yardstick = DeveloperSwitches::text (DeveloperSwitches::screenshotYardstick); yardstick.isNotEmpty())
            stage.stageYardstick (yardstick.toStdString());
        parametersApplied = true;
    }

    const auto root = stage.stageRootNote();
    // Requests add up until the audio thread takes them, so each root seen is answered once. With
    // the target 3 below the root, asking again before the next block would step by -6 instead of
    // -3.
    if (root != lastRootSeen)
    {
        stage.requestRootSteps (demonstrationRoot - root);
        lastRootSeen = root;
    }
    // Tests the root read above, so a tick that requested steps ends here and a later one sees the
    // result.
    if (root != demonstrationRoot)
        return;

    if (! stage.isDisplayStaged())
        stage.stageDisplay (corvane::stagedHistory (root, sampleRate, historySeconds));
    enterPhase (Phase::showing);
}

void ScreenshotRun::enterPhase (Phase newPhase)
{
    phase = newPhase;
    ticksInPhase = 0;
}

void ScreenshotRun::composeAndWrite()
{
    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto captured = plot.capturedImage();
    const auto plotBounds = plot.getBounds();

    // The paste is pixel for pixel, so sizes must match: at a rendering scale of 2, a 400x200 plot
    // would arrive as 800x400 and end the run.
    if (captured.getWidth() != plotBounds.getWidth() || captured.getHeight() != plotBounds.getHeight())
    {
        fail ("the captured plot is " + juce::String (captured.getWidth()) + "x" + juce::String (captured.getHeight()) +
              " where the editor holds " + juce::String (plotBounds.getWidth()) + "x" +
              juce::String (plotBounds.getHeight()) + " - the display is not at a rendering scale of 1");
        return;
    }

    {
        // The scope ends the Graphics before the picture is written, so that its drawing has
        // reached the image.
        juce::Graphics g (picture);
        g.drawImageAt (captured, plotBounds.getX(), plotBounds.getY());
    }
    succeed (picture);
}

void ScreenshotRun::succeed (const juce::Image& picture)
{
    output.getParentDirectory().createDirectory();
    switch (corvane::writePngFile (picture, output))
    {
        // Only this outcome goes on to the success line; the others return through fail, which
        // stops the timer itself.
        case corvane::PngWriteOutcome::written:
            break;
        case corvane::PngWriteOutcome::cannotOpen:
            fail ("could not write " + output.getFullPathName());
            return;
        case corvane::PngWriteOutcome::cannotEncode:
            fail ("could not encode " + output.getFullPathName());
            return;
    }

    std::printf ("wrote %s (%dx%d)\n", output.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    std::fflush (stdout);
    stopTimer();
}

void ScreenshotRun::fail (const juce::String& message)
{
    std::fprintf (stderr, "screenshot run failed: %s\n", message.toRawUTF8());
    std::fflush (stderr);
    stopTimer();
}
