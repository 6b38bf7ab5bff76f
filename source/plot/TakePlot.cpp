#include "plot/TakePlot.h"

#include "review/UnpitchedAudio.h"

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

    constexpr float titleFontHeight = 15.0f;
    constexpr float labelFontHeight = 12.0f;
    constexpr float unpitchedMarkHeight = 4.0f;

    /** One row of the picture: the stretch of the take from start, drawn over span seconds
        (the length of a full row), whatever part of it the take fills. */
    struct Frame
    {
        float left, right, height;
        RowClock clock;
        double start, span, duration;

        float xOf (double seconds) const
        {
            return left + static_cast<float> ((seconds - start) / span) * (right - left);
        }
        double end() const { return std::min (start + span, duration); }

        /** The rows' indices this row shows, with one frame either side so that lines run on. */
        std::pair<size_t, size_t> frameRange (size_t frames) const
        {
            if (! (clock.secondsPerRow > 0.0))
                return { 0, 0 };
            const auto first = std::max (0.0, std::floor ((start - clock.originSeconds) / clock.secondsPerRow) - 1.0);
            const auto last = std::max (0.0, std::ceil ((end() - clock.originSeconds) / clock.secondsPerRow) + 1.0);
            return { std::min (frames, static_cast<size_t> (first)), std::min (frames, static_cast<size_t> (last)) };
        }
    };

    void drawPitchLine (juce::Graphics& g, const std::vector<FrameRow>& rows, const Frame& frame, float rootHz,
                        DisplaySpan span)
    {
        const auto pointOf = [&] (size_t index)
        {
            const auto seconds = frame.clock.centreOf (static_cast<double> (index));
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

        const auto [first, last] = frame.frameRange (rows.size());
        for (size_t i = first; i < last; ++i)
        {
            if (! rows[i].frequencyHz.has_value())
            {
                strokeRun();
                continue;
            }
            const auto colour = colourOf (rows[i]);
            const auto hasBefore = i > first && rows[i - 1].frequencyHz.has_value();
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
        const auto pixelsPerSecond = (frame.right - frame.left) / frame.span;
        const auto step = takeAxisStep (pixelsPerSecond);

        g.setFont (juce::Font (juce::FontOptions (axisFontHeight)));
        for (auto tick = static_cast<int> (std::ceil (frame.start / step - 1e-9));; ++tick)
        {
            const auto seconds = tick * step;
            if (seconds > frame.end() + 1e-9)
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
    /** Runs of frames loud enough to analyse in which no pitch was found, as a bar along the top
        of the time axis. */
    void markLoudWithoutPitch (juce::Graphics& g, const std::vector<FrameRow>& rows, const Frame& frame)
    {
        g.setColour (juce::Colour (palette::clippingMarker));
        const auto [first, last] = frame.frameRange (rows.size());
        for (size_t i = first; i < last;)
        {
            // The bound by value: clang does not let a lambda capture a structured binding.
            const auto unpitched = [&rows, bound = last] (size_t k)
            { return k < bound && isLoudWithoutPitch (rows[k]); };
            if (! unpitched (i))
            {
                ++i;
                continue;
            }
            auto end = i;
            while (unpitched (end))
                ++end;
            // A stretch shorter than a note is where one starts or stops within a frame.
            if (frame.clock.secondsOf (static_cast<double> (end - i)) < shortestUnpitchedStretch)
            {
                i = end;
                continue;
            }
            const auto left = frame.xOf (frame.clock.startOf (static_cast<double> (i)));
            const auto right = frame.xOf (frame.clock.startOf (static_cast<double> (end)));
            g.fillRect (
                juce::Rectangle<float> (left, frame.height + 1.0f, std::max (right - left, 1.0f), unpitchedMarkHeight));
            i = end;
        }
    }

    /** Each note that starts in this row, labelled with its median deviation just above its
        pitch where it starts: in the in-tune colour when the median lies in the window. */
    void labelNotes (juce::Graphics& g, const std::vector<NoteEvent>& notes, const Frame& frame,
                     const AnalysisSettings& settings, DisplaySpan span)
    {
        g.setFont (juce::Font (juce::FontOptions (labelFontHeight, juce::Font::bold)));
        const auto rootHz = tunedRootFrequency (settings.rootNote, settings.tuning, settings.yardstick);
        for (const auto& note : notes)
        {
            const auto start = frame.clock.startOf (note.firstFrame);
            if (note.figures.frames == 0 || start < frame.start || start >= frame.end())
                continue;
            const auto hz = yardstickStepFrequency (settings.yardstick, settings.tuning, settings.rootNote,
                                                    note.semitonesAboveRoot) *
                            std::exp2 (static_cast<float> (note.figures.medianCents) / 1200.0f);
            const auto y = pitchToY (hz, rootHz, span, frame.height);
            g.setColour (juce::Colour (isInTune (static_cast<float> (note.figures.medianCents)) ? palette::inTune
                                                                                                : palette::lightText));
            g.drawText (
                centsLabel (note.figures.medianCents),
                juce::Rectangle<float> (frame.xOf (start), y - labelFontHeight - 6.0f, 48.0f, labelFontHeight + 2.0f),
                juce::Justification::centredLeft, false);
        }
    }

    void drawTitle (juce::Graphics& g, const std::string& title, float left, float width)
    {
        g.setColour (juce::Colour (palette::lightText));
        g.setFont (juce::Font (juce::FontOptions (titleFontHeight)));
        g.drawText (juce::String::fromUTF8 (title.c_str()),
                    juce::Rectangle<float> (left, 0.0f, width - left, static_cast<float> (takeTitleHeight)),
                    juce::Justification::centredLeft, true);
    }
} // namespace

namespace
{
    /** The layout every row of a take's picture shares. */
    struct PictureLayout
    {
        RowClock clock;
        double duration, rowSpan;
        int pages, width;
        float plotHeight;
        DisplaySpan span;
        std::vector<TuningLine> lines;
    };

    /** The row of the picture that begins at page * takePageSeconds, in a picture of a take of
        duration seconds. */
    Frame rowFrame (double duration, const RowClock& clock, int page, int minimumWidth) noexcept
    {
        const auto rowSpan = std::min (duration, takePageSeconds);
        const auto width = static_cast<float> (takePictureRowWidth (duration, minimumWidth));
        return { plotLeft (normalPlotMetrics),
                 plotRight (normalPlotMetrics, width),
                 static_cast<float> (takePictureHeight - takeAxisHeight),
                 clock,
                 page * takePageSeconds,
                 rowSpan,
                 duration };
    }

    PictureLayout layOutPicture (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                                 int minimumWidth = 0)
    {
        PictureLayout layout;
        layout.clock = track.clock;
        layout.duration = takePictureDuration (track, takeSeconds);
        layout.rowSpan = std::min (layout.duration, takePageSeconds);
        layout.pages = takePageCount (layout.duration);
        layout.width = takePictureRowWidth (layout.duration, minimumWidth);
        layout.plotHeight = static_cast<float> (takePictureHeight - takeAxisHeight);

        const auto steps = takeStepSpan (track.rows, settings.scale);
        layout.span = { static_cast<float> (steps.highest) / 12.0f, static_cast<float> (steps.lowest) / 12.0f };
        layout.lines = buildTuningLines (settings.rootNote, settings.tuning, settings.scale, layout.span,
                                         static_cast<float> (layout.width), layout.plotHeight, normalPlotMetrics,
                                         settings.yardstick);
        return layout;
    }

    /** One row of the picture, with its top at g's origin. */
    void paintRow (juce::Graphics& g, const std::vector<FrameRow>& rows, const PictureLayout& layout,
                   const AnalysisSettings& settings, const std::vector<NoteEvent>& notes, int page)
    {
        const auto& metrics = normalPlotMetrics;
        PlotImagePainter::paint (
            g, { layout.lines, metrics, static_cast<float> (layout.width), settings.naming, settings.scale });

        const auto frame = rowFrame (layout.duration, layout.clock, page, layout.width);
        {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (
                juce::Rectangle<float> (frame.left, 0.0f, frame.right - frame.left, layout.plotHeight).toNearestInt());
            drawPitchLine (g, rows, frame, tunedRootFrequency (settings.rootNote, settings.tuning, settings.yardstick),
                           layout.span);
            labelNotes (g, notes, frame, settings, layout.span);
        }
        markLoudWithoutPitch (g, rows, frame);
        drawTimeAxis (g, frame);
    }
} // namespace

double takePictureDuration (const PitchTrack& track, double takeSeconds) noexcept
{
    return std::max ({ takeSeconds, track.clock.startOf (static_cast<double> (track.rows.size())), 1e-3 });
}

int takePictureRowWidth (double duration, int minimumWidth) noexcept
{
    return std::max (takePictureWidth (std::min (duration, takePageSeconds)), minimumWidth);
}

TakePicturePlace takePicturePlace (double seconds, double duration, int minimumWidth) noexcept
{
    const auto pages = takePageCount (duration);
    const auto page = std::clamp (static_cast<int> (std::floor (seconds / takePageSeconds)), 0, pages - 1);
    return { page, rowFrame (duration, {}, page, minimumWidth).xOf (std::clamp (seconds, 0.0, duration)) };
}

double takePictureMoment (int row, float x, double duration, int minimumWidth) noexcept
{
    const auto frame = rowFrame (duration, {}, std::clamp (row, 0, takePageCount (duration) - 1), minimumWidth);
    const auto share = static_cast<double> ((x - frame.left) / (frame.right - frame.left));
    return std::clamp (frame.start + share * frame.span, frame.start, frame.end());
}

juce::Image drawTakePicture (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                             const TakeAnnotations& annotations)
{
    const auto titleHeight = annotations.fileName.empty() ? 0 : takeTitleHeight;

    const std::scoped_lock oneAtATime (textLayout);
    const auto layout = layOutPicture (track, takeSeconds, settings);
    juce::Image picture (juce::Image::ARGB, layout.width, titleHeight + layout.pages * takePictureHeight, false);
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (palette::plotClear));

    if (titleHeight > 0)
        drawTitle (g, takePictureTitle (annotations.fileName, settings), plotLeft (normalPlotMetrics),
                   static_cast<float> (layout.width));

    for (int page = 0; page < layout.pages; ++page)
    {
        juce::Graphics::ScopedSaveState pageState (g);
        g.setOrigin (0, titleHeight + page * takePictureHeight);
        paintRow (g, track.rows, layout, settings, annotations.notes, page);
    }
    return picture;
}

juce::Image drawTakePictureRow (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                                const std::vector<NoteEvent>& notes, int row, int minimumWidth)
{
    const std::scoped_lock oneAtATime (textLayout);
    const auto layout = layOutPicture (track, takeSeconds, settings, minimumWidth);
    juce::Image picture (juce::Image::ARGB, layout.width, takePictureHeight, false);
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (palette::plotClear));
    paintRow (g, track.rows, layout, settings, notes, std::clamp (row, 0, layout.pages - 1));
    return picture;
}
} // namespace corvane::review
