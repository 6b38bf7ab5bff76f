// The plot renderer's CPU time per frame on the OpenGL thread under Xvfb with Mesa's
// llvmpipe: with the layout unchanged (one textured quad and a few small vertex lists), and
// with a layout change every frame (asking for the new layer and uploading it once the message
// thread has painted it); and the painting of the plot image alone, the message thread's share,
// in software, without a processor or an OpenGL context.
#include "GuiTestSupport.h"
#include "OpenGLComponent.h"
#include "PluginProcessor.h"
#include "plot/PlotImagePainter.h"

#include <benchmark/benchmark.h>

namespace
{
void renderFrame (benchmark::State& state)
{
    const auto changeLayoutEveryFrame = state.range (0) != 0;
    CorvanepluginAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.displayOverride = corvane::settings::DisplayOverride::staged; // the demonstration's marker and lit row
    OpenGLComponent plot (processor);
    plot.keepRepainting(); // every frame is drawn and timed, as at a display's refresh rate
    plot.setBounds (0, 0, 622, 532);
    plot.addToDesktop (0);
    plot.setVisible (true);
    if (! testing_support::pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() > 5; }))
    {
        state.SkipWithError ("no OpenGL display");
        return;
    }

    auto* scale = processor.parameters.getParameter ("scale");
    int toggle = 0;
    for (auto _ : state)
    {
        if (changeLayoutEveryFrame)
            scale->setValueNotifyingHost (scale->convertTo0to1 (static_cast<float> (1 + (toggle++ % 2))));
        const auto frames = plot.getRenderedFrameCount();
        const auto ticks = plot.getDrawingTicks();
        testing_support::pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() > frames; });
        const auto spent = plot.getDrawingTicks() - ticks;
        const auto framesDrawn = plot.getRenderedFrameCount() - frames;
        state.SetIterationTime (juce::Time::highResolutionTicksToSeconds (spent) / std::max (1, framesDrawn));
    }
    testing_support::takeOffDesktop (plot);
}

void paintPlotImage (benchmark::State& state)
{
    const corvane::LayoutKey key {
        60,     corvane::TuningSystem::just, corvane::Scale::chromatic, corvane::DisplayRange::twoOctaves, 622.0f,
        532.0f, corvane::normalPlotMetrics,  corvane::Yardstick {}
    };
    const auto lines = corvane::buildTuningLines (key);
    const PlotImagePainter::Content content { lines, key.metrics, key.width,
                                              corvane::NoteNaming { corvane::NoteSpelling::flats }, key.scale };
    for (auto _ : state)
        benchmark::DoNotOptimize (PlotImagePainter::render (content, 622, 532, 1.0f));
}
} // namespace

BENCHMARK (paintPlotImage);
BENCHMARK (renderFrame)->ArgName ("layoutChange")->Arg (0)->Arg (1)->UseManualTime()->Iterations (200);
