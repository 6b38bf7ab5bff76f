#include "plot/TakePlot.h"

#include "plot/PlotImagePainter.h"
#include "presentation/Layout.h"
#include "presentation/Palette.h"
#include "review/TakeLayout.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace corvane::review
{
namespace
{
    namespace palette = corvane::palette;

    constexpr float pitchLineThickness = 2.0f;
    constexpr float axisFontHeight = 12.0f;
    constexpr float tickLength = 5.0f;

    // The framework's text layout switches the process's C locale while it measures a string,
    // which two threads must not do at once; the pictures of several takes analysed side by
    // side are painted one at a time.
    std::mutex textLayout;

    struct Frame
    {
        float left, right, height;
        double secondsPerFrame, duration;

        float xOf (double seconds) const { return left + static_cast<float> (seconds / duration) * (right - left); }
    };

    void drawPitchLine (juce::Graphics& g, const std::vector<FrameRow>& rows, const Frame& frame, float rootHz,
                        DisplaySpan span)
    {
        const auto pointOf = [&] (size_t index)
        {
            const auto seconds = (static_cast<double> (index) + 0.5) * frame.secondsPerFrame;
            return juce::Point<float> (frame.xOf (seconds),
                                       pitchToY (*rows[index].frequencyHz, rootHz, span, frame.height));
        };
        const auto colourOf = [] (const FrameRow& row)
        {
            const auto inTune = row.nearest.has_value() && isInTune (row.nearest->cents);
            return juce::Colour (inTune ? palette::inTune : palette::historyWash);
        };

        // Runs of frames in one colour are stroked as one path, so joints stay smooth; a run
        // starts at the frame before it, so that the line has no break where the colour changes.
        juce::Path run;
        juce::Colour runColour;
        const auto strokeRun = [&]
        {
            if (run.isEmpty())
                return;
            g.setColour (runColour);
            g.strokePath (run, juce::PathStrokeType (pitchLineThickness, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
            run.clear();
        };

        for (size_t i = 0; i < rows.size(); ++i)
        {
            if (! rows[i].frequencyHz.has_value())
            {
                strokeRun();
                continue;
            }
            const auto colour = colourOf (rows[i]);
            const auto hasBefore = i > 0 && rows[i - 1].frequencyHz.has_value();
            if (colour != runColour || run.isEmpty())
            {
                strokeRun();
                runColour = colour;
                run.startNewSubPath (hasBefore ? pointOf (i - 1) : pointOf (i));
            }
            run.lineTo (pointOf (i)); // a lone voiced frame makes a dot of the rounded caps
        }
        strokeRun();
    }

    void drawTimeAxis (juce::Graphics& g, const Frame& frame)
    {
        const auto top = static_cast<float> (takePictureHeight - takeAxisHeight);
        const auto pixelsPerSecond = (frame.right - frame.left) / frame.duration;
        const auto step = takeAxisStep (pixelsPerSecond);

        g.setFont (juce::Font (juce::FontOptions (axisFontHeight)));
        for (int tick = 0;; ++tick)
        {
            const auto seconds = tick * step;
            if (seconds > frame.duration + 1e-9)
                break;
            const auto x = frame.xOf (seconds);
            g.setColour (juce::Colour (palette::outline));
            g.fillRect (juce::Rectangle<float> (x - 0.5f, top, 1.0f, tickLength));
            g.setColour (juce::Colour (palette::mutedText));
            const auto label = juce::String (static_cast<int> (std::lround (seconds))) + " s";
            g.drawText (label, juce::Rectangle<float> (x - 40.0f, top + tickLength, 80.0f, axisFontHeight + 4.0f),
                        juce::Justification::centred, false);
        }
    }
} // namespace

juce::Image drawTakePicture (const std::vector<FrameRow>& rows, double sampleRate, double takeSeconds,
                             const AnalysisSettings& settings)
{
    const auto secondsPerFrame = sampleRate > 0.0 ? frameLength / sampleRate : 0.0;
    const auto duration = std::max ({ takeSeconds, static_cast<double> (rows.size()) * secondsPerFrame, 1e-3 });
    const auto width = takePictureWidth (duration);
    const auto plotHeight = static_cast<float> (takePictureHeight - takeAxisHeight);

    const std::scoped_lock oneAtATime (textLayout);
    juce::Image picture (juce::Image::ARGB, width, takePictureHeight, false);
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (palette::plotClear));

    const auto steps = takeStepSpan (rows, settings.scale);
    const DisplaySpan span { static_cast<float> (steps.highest) / 12.0f, static_cast<float> (steps.lowest) / 12.0f };
    const auto& metrics = normalPlotMetrics;
    const auto lines = buildTuningLines (settings.rootNote, settings.tuning, settings.scale, span,
                                         static_cast<float> (width), plotHeight, metrics);
    PlotImagePainter::paint (g, { lines, metrics, static_cast<float> (width), settings.spelling, settings.scale });

    const Frame frame { plotLeft (metrics), plotRight (metrics, static_cast<float> (width)), plotHeight,
                        secondsPerFrame, duration };
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (frame.left, 0.0f, frame.right - frame.left, plotHeight).toNearestInt());
        drawPitchLine (g, rows, frame, rootFrequency (settings.rootNote), span);
    }
    drawTimeAxis (g, frame);
    return picture;
}
} // namespace corvane::review
