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
    constexpr float tickLength = 5.0f;

    // The framework's text layout switches the process's C locale while it measures a string,
    // which two threads must not do at once; the pictures of several takes analysed side by
    // side are painted one at a time.
    std::mutex textLayout;

    // The sizes the text would have if every picture were seen at its own size: the least.
    constexpr float axisFontHeight = 12.0f;
    constexpr float titleFontHeight = 15.0f;
    constexpr float noteLabelFontHeight = 12.0f;
    constexpr float unpitchedMarkHeight = 4.0f;

    // Lines closer than this many label font heights leave the later one unlabelled.
    constexpr float labelSpacing = 1.1f;

    /** The proportions of the typeface in use, per unit of font height, which no constant can
        know: how tall its letters and digits are, and how wide the widest note name and
        degree label (in bold, as on the root's line). Measured once. */
    struct TypefaceProportions
    {
        float letterHeight, noteNameWidth, degreeLabelWidth;
    };

    const TypefaceProportions& typefaceProportions()
    {
        static const TypefaceProportions proportions = []
        {
            const std::scoped_lock oneAtATime (textLayout);
            constexpr float probeHeight = 100.0f;
            const juce::Font plain { juce::FontOptions (probeHeight) };
            const juce::Font bold (juce::FontOptions (probeHeight, juce::Font::bold));
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (plain, "0123456789ABCDEFG", 0.0f, 0.0f);
            juce::Path outline;
            glyphs.createPath (outline);
            const auto height = outline.getBounds().getHeight() / probeHeight;
            const auto widest = [&bold] (std::initializer_list<const char*> texts)
            {
                float width = 0.0f;
                for (const auto* text : texts)
                    width = std::max (width, juce::GlyphArrangement::getStringWidth (bold, text));
                return width / probeHeight;
            };
            return TypefaceProportions { height > 0.1f ? height : 0.7f,
                                         widest ({ "G#8", "A#8", "C#8", "D#8", "Bb8", "Eb8", "Ab8" }),
                                         widest ({ "#4", "b2", "b3", "b6", "b7" }) };
        }();
        return proportions;
    }

    /** A font height, in the picture's pixels, at least `least` and with letters at least
        takeLabelPixels tall where the picture is seen at labelScale; a pixel more, since a
        letter's edges fall between pixels. */
    float fontHeightSeen (float least, float labelScale)
    {
        const auto seen =
            (takeLabelPixels + 1.0f) / (typefaceProportions().letterHeight * std::max (labelScale, 1.0e-3f));
        return std::max (least, seen);
    }

    /** The sizes of a picture's text and of what holds it. */
    struct TextSizes
    {
        corvane::PlotMetrics metrics; // the lines' labels and the gutters
        float axisFont, noteLabelFont, axisHeight;
    };

    TextSizes textSizesFor (float labelScale)
    {
        auto metrics = corvane::normalPlotMetrics;
        metrics.labelFontHeight = fontHeightSeen (metrics.labelFontHeight, labelScale);
        // The gutters hold the widest labels with their gap to the lines and a little more.
        const auto& typeface = typefaceProportions();
        const auto room = metrics.labelGap + 2.0f;
        metrics.noteNameWidth =
            std::max (metrics.noteNameWidth, std::ceil (typeface.noteNameWidth * metrics.labelFontHeight + room));
        metrics.intervalLabelWidth = std::max (metrics.intervalLabelWidth,
                                               std::ceil (typeface.degreeLabelWidth * metrics.labelFontHeight + room));
        const auto axisFont = fontHeightSeen (axisFontHeight, labelScale);
        return { metrics, axisFont, fontHeightSeen (noteLabelFontHeight, labelScale),
                 std::max (static_cast<float> (takeAxisHeight), std::ceil (tickLength + axisFont + 4.0f)) };
    }

    /** One row of the picture: the stretch of the take from start, drawn over span seconds
        (the length of a full row), whatever part of it the take fills. */
    struct Frame
    {
        float left, right, height;
        RowClock clock;
        double start, span, duration;
        TextSizes text;

        float xOf (double seconds) const
        {
            // With left 50, right 650, start 30 and span 30, second 45 lands at 350. Nothing is
            // clamped: moments outside the row give an x outside the plot.
            return left + static_cast<float> ((seconds - start) / span) * (right - left);
        }
        // The last row may be partly filled: with start 60 and span 30, a take of 70 seconds ends
        // this row at 70, not 90, and the rest of its width stays empty.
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

    juce::String secondsLabel (double seconds)
    {
        return juce::String (static_cast<int> (std::lround (seconds))) + " s";
    }

    void drawTimeAxis (juce::Graphics& g, const Frame& frame)
    {
        const auto top = frame.height;
        const auto pixelsPerSecond = (frame.right - frame.left) / frame.span;
        const juce::Font font (juce::FontOptions (frame.text.axisFont));
        // Labels centred on their ticks keep a font height between them: the widest label of
        // the row (its last, or one a step beyond) and that gap set how far apart ticks go.
        const auto widest = juce::GlyphArrangement::getStringWidth (font, secondsLabel (frame.end() + 600.0));
        const auto labelWidth = widest + frame.text.axisFont;
        const auto step = takeAxisStep (pixelsPerSecond, std::max (80.0, static_cast<double> (labelWidth)));

        g.setFont (font);
        for (auto tick = static_cast<int> (std::ceil (frame.start / step - 1e-9));; ++tick)
        {
            const auto seconds = tick * step;
            if (seconds > frame.end() + 1e-9)
                break;
            const auto x = frame.xOf (seconds);
            g.setColour (juce::Colour (palette::outline));
            g.fillRect (juce::Rectangle<float> (x - 0.5f, top, 1.0f, tickLength));
            g.setColour (juce::Colour (palette::mutedText));
            g.drawText (secondsLabel (seconds),
                        juce::Rectangle<float> (x - labelWidth / 2.0f, top + tickLength, labelWidth,
                                                frame.text.axisFont + 4.0f),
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

    /** A written note's box reaches a quarter tone either side of its pitch: the stretch still
        that note, sharp or flat. */
    constexpr float quarterTone = 1.0293022f; // 2^(50/1200)

    juce::Colour colourOf (BoxVerdict verdict)
    {
        switch (verdict)
        {
            case BoxVerdict::inTune:
                return juce::Colour (palette::writtenInTune);
            case BoxVerdict::offPitch:
                return juce::Colour (palette::writtenOffPitch);
            case BoxVerdict::wrongNote:
                return juce::Colour (palette::writtenWrong);
            case BoxVerdict::missed:
                return juce::Colour (palette::writtenMissed);
        }
        return juce::Colour (palette::writtenMissed);
    }

    /** The written notes in this row as boxes as long as the note and as tall as the stretch
        still that note (within a quarter tone either way of its pitch), filled faintly and
        outlined in the colour of their verdict, so that the pitch line reads over them. */
    void drawWrittenBoxes (juce::Graphics& g, const std::vector<WrittenBox>& boxes, const Frame& frame, float rootHz,
                           DisplaySpan span)
    {
        for (const auto& box : boxes)
        {
            const auto end = box.startSeconds + box.lengthSeconds;
            if (end <= frame.start || box.startSeconds >= frame.end() || ! (box.frequencyHz > 0.0f))
                continue;
            const auto above = pitchToY (box.frequencyHz * quarterTone, rootHz, span, frame.height);
            const auto below = pitchToY (box.frequencyHz / quarterTone, rootHz, span, frame.height);
            const auto left = frame.xOf (box.startSeconds);
            const auto area = juce::Rectangle<float>::leftTopRightBottom (
                left, std::min (above, below), std::max (left + 2.0f, frame.xOf (end)), std::max (above, below));
            const auto colour = colourOf (box.verdict);
            g.setColour (colour.withAlpha (0.22f));
            g.fillRect (area);
            g.setColour (colour.withAlpha (0.8f));
            g.drawRect (area, 1.0f);
        }
    }

    /** A label of cents just above a pitch where something starts, or below it where above
        would leave the plot; one that would run into a label already drawn is left out. */
    struct CentsLabels
    {
        juce::Graphics& g;
        const Frame& frame;
        juce::Font font;
        std::vector<juce::Rectangle<float>> drawn;

        CentsLabels (juce::Graphics& graphics, const Frame& frameToUse)
            : g (graphics)
            , frame (frameToUse)
            , font (juce::FontOptions (frameToUse.text.noteLabelFont, juce::Font::bold))
        {
            g.setFont (font);
        }

        void add (double start, float y, double cents, juce::Colour colour)
        {
            const auto fontHeight = frame.text.noteLabelFont;
            const auto text = juce::String (centsLabel (cents));
            const auto above = y - fontHeight * 1.5f;
            const juce::Rectangle<float> box (frame.xOf (start), above >= 0.0f ? above : y + fontHeight * 0.5f,
                                              juce::GlyphArrangement::getStringWidth (font, text) + fontHeight / 4.0f,
                                              fontHeight + 2.0f);
            if (std::any_of (drawn.begin(), drawn.end(), [&box] (const auto& other) { return other.intersects (box); }))
                return;
            drawn.push_back (box);
            g.setColour (colour);
            g.drawText (text, box, juce::Justification::centredLeft, false);
        }
    };

    /** Each note that starts in this row, labelled with its median deviation just above its
        pitch where it starts: in the in-tune colour when the median lies in the window. */
    void labelNotes (juce::Graphics& g, const std::vector<NoteEvent>& notes, const Frame& frame,
                     const AnalysisSettings& settings, DisplaySpan span)
    {
        CentsLabels labels (g, frame);
        const auto rootHz = tunedRootFrequency (settings.rootNote, settings.tuningSystem, settings.yardstick);
        for (const auto& note : notes)
        {
            const auto start = frame.clock.startOf (note.firstFrame);
            if (note.figures.frames == 0 || start < frame.start || start >= frame.end())
                continue;
            const auto hz = yardstickStepFrequency (settings.yardstick, settings.tuningSystem, settings.rootNote,
                                                    note.semitonesAboveRoot) *
                            std::exp2 (static_cast<float> (note.figures.medianCents) / 1200.0f);
            const auto inTune = isInTune (static_cast<float> (note.figures.medianCents));
            labels.add (start, pitchToY (hz, rootHz, span, frame.height), note.figures.medianCents,
                        juce::Colour (inTune ? palette::inTune : palette::lightText));
        }
    }

    /** Each written note that starts in this row, labelled above its box with the cents it was
        sung off the written pitch (a wrong note's off its own), in the colour of its verdict. */
    void labelWrittenNotes (juce::Graphics& g, const std::vector<WrittenBox>& boxes, const Frame& frame, float rootHz,
                            DisplaySpan span)
    {
        CentsLabels labels (g, frame);
        for (const auto& box : boxes)
            if (box.cents && box.startSeconds >= frame.start && box.startSeconds < frame.end())
                labels.add (
                    box.startSeconds, pitchToY (box.frequencyHz * quarterTone, rootHz, span, frame.height), *box.cents,
                    box.verdict == BoxVerdict::offPitch ? juce::Colour (palette::lightText) : colourOf (box.verdict));
    }

    /** Which lines are labelled: the root's first, then the others from the lowest up, each
        where its label lies within the plot's height and keeps labelSpacing font heights from
        those of the lines kept. */
    std::vector<bool> linesWithRoomForLabels (const std::vector<TuningLine>& lines, float fontHeight, float plotHeight)
    {
        std::vector<bool> labelled (lines.size(), false);
        std::vector<float> kept;
        const auto keepIfRoom = [&] (size_t i)
        {
            const auto y = lines[i].y;
            if (y < fontHeight / 2.0f || y > plotHeight - fontHeight / 2.0f)
                return;
            if (std::any_of (kept.begin(), kept.end(),
                             [&] (float other) { return std::abs (other - y) < labelSpacing * fontHeight; }))
                return;
            kept.push_back (y);
            labelled[i] = true;
        };
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].isRoot)
                keepIfRoom (i);
        for (size_t i = 0; i < lines.size(); ++i)
            if (! lines[i].isRoot)
                keepIfRoom (i);
        return labelled;
    }

    void drawTitle (juce::Graphics& g, const std::string& title, float left, float width)
    {
        g.setColour (juce::Colour (palette::lightText));
        g.setFont (juce::Font (juce::FontOptions (fontHeightSeen (titleFontHeight, 1.0f))));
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
        TextSizes text;
        DisplaySpan span;
        std::vector<TuningLine> lines;
        std::vector<bool> labelled;
    };

    /** The row of the picture that begins at page * takePageSeconds, in a picture of a take of
        duration seconds. */
    Frame rowFrame (double duration, const RowClock& clock, int page, int minimumWidth, const TextSizes& text)
    {
        const auto rowSpan = std::min (duration, takePageSeconds);
        const auto width = static_cast<float> (takePictureRowWidth (duration, minimumWidth));
        return { plotLeft (text.metrics),
                 plotRight (text.metrics, width),
                 static_cast<float> (takePictureHeight) - text.axisHeight,
                 clock,
                 page * takePageSeconds,
                 rowSpan,
                 duration,
                 text };
    }

    PictureLayout layOutPicture (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                                 int minimumWidth, float labelScale)
    {
        PictureLayout layout;
        layout.clock = track.clock;
        layout.duration = takePictureDuration (track, takeSeconds);
        layout.rowSpan = std::min (layout.duration, takePageSeconds);
        layout.pages = takePageCount (layout.duration);
        layout.width = takePictureRowWidth (layout.duration, minimumWidth);
        layout.text = textSizesFor (labelScale);
        layout.plotHeight = static_cast<float> (takePictureHeight) - layout.text.axisHeight;

        const auto steps = takeStepSpan (track.rows, settings.scale);
        layout.span = { static_cast<float> (steps.highest) / 12.0f, static_cast<float> (steps.lowest) / 12.0f };
        layout.lines = buildTuningLines (settings.rootNote, settings.tuningSystem, settings.scale, layout.span,
                                         static_cast<float> (layout.width), layout.plotHeight, layout.text.metrics,
                                         settings.yardstick);
        layout.labelled = linesWithRoomForLabels (layout.lines, layout.text.metrics.labelFontHeight, layout.plotHeight);
        return layout;
    }

    /** One row of the picture, with its top at g's origin. */
    void paintRow (juce::Graphics& g, const std::vector<FrameRow>& rows, const PictureLayout& layout,
                   const AnalysisSettings& settings, const std::vector<NoteEvent>& notes,
                   const std::vector<WrittenBox>& written, int page)
    {
        PlotImagePainter::paint (g, { layout.lines, layout.text.metrics, static_cast<float> (layout.width),
                                      settings.naming, settings.scale, &layout.labelled });

        const auto frame = rowFrame (layout.duration, layout.clock, page, layout.width, layout.text);
        {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (
                juce::Rectangle<float> (frame.left, 0.0f, frame.right - frame.left, layout.plotHeight).toNearestInt());
            const auto rootHz = tunedRootFrequency (settings.rootNote, settings.tuningSystem, settings.yardstick);
            drawWrittenBoxes (g, written, frame, rootHz, layout.span);
            drawPitchLine (g, rows, frame, rootHz, layout.span);
            // Against a melody, what each note is labelled with is how it matched its written note.
            if (written.empty())
                labelNotes (g, notes, frame, settings, layout.span);
            else
                labelWrittenNotes (g, written, frame, rootHz, layout.span);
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

corvane::PlotMetrics takePictureMetrics (float labelScale)
{
    return textSizesFor (labelScale).metrics;
}

float takePictureAxisHeight (float labelScale)
{
    return textSizesFor (labelScale).axisHeight;
}

TakePicturePlace takePicturePlace (double seconds, double duration, int minimumWidth, float labelScale)
{
    const auto pages = takePageCount (duration);
    const auto page = std::clamp (static_cast<int> (std::floor (seconds / takePageSeconds)), 0, pages - 1);
    return {
        page,
        rowFrame (duration, {}, page, minimumWidth, textSizesFor (labelScale)).xOf (std::clamp (seconds, 0.0, duration))
    };
}

double takePictureMoment (int row, float x, double duration, int minimumWidth, float labelScale)
{
    const auto frame = rowFrame (duration, {}, std::clamp (row, 0, takePageCount (duration) - 1), minimumWidth,
                                 textSizesFor (labelScale));
    const auto share = static_cast<double> ((x - frame.left) / (frame.right - frame.left));
    return std::clamp (frame.start + share * frame.span, frame.start, frame.end());
}

juce::Image drawTakePicture (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                             const TakeAnnotations& annotations)
{
    const auto titleHeight = annotations.fileName.empty() ? 0 : takeTitleHeight;

    typefaceProportions(); // measured before the lock is taken, which measuring takes too
    const std::scoped_lock oneAtATime (textLayout);
    const auto layout = layOutPicture (track, takeSeconds, settings, 0, 1.0f);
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
        paintRow (g, track.rows, layout, settings, annotations.notes, annotations.written, page);
    }
    return picture;
}

juce::Image drawTakePictureRow (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                                const std::vector<NoteEvent>& notes, int row, int minimumWidth, float labelScale,
                                const std::vector<WrittenBox>& written)
{
    typefaceProportions(); // measured before the lock is taken, which measuring takes too
    const std::scoped_lock oneAtATime (textLayout);
    const auto layout = layOutPicture (track, takeSeconds, settings, minimumWidth, labelScale);
    juce::Image picture (juce::Image::ARGB, layout.width, takePictureHeight, false);
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (palette::plotClear));
    paintRow (g, track.rows, layout, settings, notes, written, std::clamp (row, 0, layout.pages - 1));
    return picture;
}
} // namespace corvane::review
