#include "ScreenshotRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr auto giveUpMessage =
    "gave up waiting for the plugin to settle (no audio device, so no sample rate and no history?)";

// Smoothstep: eases a glide in and out.
float smoothStep (float h)
{
    return h * h * (3.0f - 2.0f * h);
}

/** The voice's pitch in semitones above the root over the span, u from 0 (oldest) to 1: steady,
    down a fourth, back, then up a major third. */
float semitoneOffset (float u)
{
    if (u < 0.14f)
        return 0.0f;
    if (u < 0.30f)
        return -5.0f * smoothStep ((u - 0.14f) / 0.16f);
    if (u < 0.44f)
        return -5.0f;
    if (u < 0.57f)
        return -5.0f + 5.0f * smoothStep ((u - 0.44f) / 0.13f);
    if (u < 0.67f)
        return 0.0f;
    if (u < 0.78f)
        return 4.0f * smoothStep ((u - 0.67f) / 0.11f);
    return 4.0f;
}

/** A singer's natural wobble in cents, settling over the last 5 % so the newest note is in tune. */
float wobbleCents (float u)
{
    const auto settle = smoothStep (std::min ((1.0f - u) / 0.05f, 1.0f));
    return (3.0f * std::sin (33.300884f * u + 0.7f) + 1.5f * std::sin (82.30973f * u + 2.9f)) * settle;
}
} // namespace

ScreenshotRun::ScreenshotRun (CorvanepluginAudioProcessor& processorToStage, juce::Component& editorToShoot,
                              OpenGLComponent& plotToRead)
    : processor (processorToStage)
    , editor (editorToShoot)
    , plot (plotToRead)
    , output (requestedOutput (processorToStage))
{
    if (output != juce::File())
        startTimer (tickIntervalMs);
}

ScreenshotRun::~ScreenshotRun()
{
    stopTimer();
}

juce::File ScreenshotRun::requestedOutput (const CorvanepluginAudioProcessor& processor)
{
    // A host's process environment is none of the plug-in's business: only the standalone app
    // looks at the variable.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return {};

    const auto* text = std::getenv ("CORVANE_SCREENSHOT_OUT");
    const auto path = juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : "")).trim();
    if (path.isEmpty())
        return {};
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

corvane::PitchHistory ScreenshotRun::demonstrationHistory (int rootNote, double sampleRate)
{
    corvane::PitchHistory history;
    const auto f0 = corvane::rootFrequency (rootNote);
    const auto period = sampleRate > 0.0 ? corvane::frameLength / sampleRate : 0.0;
    if (! (f0 > 0.0f && period > 0.0))
        return history;

    const auto n = static_cast<int> (std::min (std::ceil (static_cast<double> (historySeconds) / period),
                                               static_cast<double> (corvane::PitchHistory::capacity)));
    if (n < 2)
        return history;

    for (int k = 0; k < n; ++k)
    {
        const auto u = static_cast<float> (k) / static_cast<float> (n - 1);
        history.frequencies[static_cast<size_t> (k)] =
            f0 * std::exp2 ((wobbleCents (u) / 100.0f + semitoneOffset (u)) / 12.0f);
    }
    history.writeIndex = n % corvane::PitchHistory::capacity;
    history.count = n;
    return history;
}

void ScreenshotRun::timerCallback()
{
    if (ticks++ >= maximumTicks)
    {
        fail (giveUpMessage);
        return;
    }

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
    const auto sampleRate = processor.getCurrentSampleRate();
    if (! (sampleRate > 0.0))
        return;

    if (! parametersApplied)
        applyDemonstrationParameters();

    const auto root = processor.latchedRootNote.load();
    if (root != lastRootSeen)
    {
        processor.rootStepRequest.fetch_add (demonstrationRoot - root);
        lastRootSeen = root;
    }
    if (root != demonstrationRoot)
        return;

    if (processor.displayOverride.load (std::memory_order_acquire) != 2)
    {
        // The history is complete before the flag tells the renderer to read it.
        processor.overrideHistory = demonstrationHistory (root, sampleRate);
        processor.displayOverride.store (2, std::memory_order_release);
    }
    enterPhase (Phase::showing);
}

void ScreenshotRun::applyDemonstrationParameters()
{
    const std::pair<const char*, float> defaults[] = {
        { "tuningSystem", 0.0f }, { "scale", 1.0f }, { "displayRange", 0.0f }, { "noteSpelling", 0.0f }
    };
    for (const auto& [id, index] : defaults)
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (index));

    processor.audioInputSource = 0;
    parametersApplied = true;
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

    if (captured.getWidth() != plotBounds.getWidth() || captured.getHeight() != plotBounds.getHeight())
    {
        fail ("the captured plot is " + juce::String (captured.getWidth()) + "x" + juce::String (captured.getHeight()) +
              " where the editor holds " + juce::String (plotBounds.getWidth()) + "x" +
              juce::String (plotBounds.getHeight()) + " - the display is not at a rendering scale of 1");
        return;
    }

    {
        juce::Graphics g (picture);
        g.drawImageAt (captured, plotBounds.getX(), plotBounds.getY());
    }
    succeed (picture);
}

void ScreenshotRun::succeed (const juce::Image& picture)
{
    output.deleteFile();
    output.getParentDirectory().createDirectory();
    juce::FileOutputStream stream (output);
    if (! stream.openedOk())
    {
        fail ("could not write " + output.getFullPathName());
        return;
    }
    if (! juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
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
