// The picture of a take, painted on several threads at once as the tool does when it is given
// many files.
#include "ScopedEnvironment.h"
#include "painting/LabelInk.h"
#include "plot/TakePlot.h"
#include "presentation/Layout.h"
#include "review/TakeLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string_view>
#include <thread>

namespace
{
/** A4 then A3 then A5, a breath after each: two octaves of lines, and a narrow picture, so
    that most of the painting is text. */
std::vector<corvane::review::FrameRow> threeNotes()
{
    constexpr int octaves[] = { 0, -1, 1 };
    std::vector<corvane::review::FrameRow> rows (42);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i % 14 == 13)
            continue;
        const auto octave = octaves[i / 14];
        rows[i].frequencyHz = 440.0f * std::pow (2.0f, static_cast<float> (octave));
        rows[i].nearest = corvane::NearestNote { 69 + 12 * octave, 0.0f, 6 };
    }
    return rows;
}

/** A digest of every pixel, so that many pictures can be compared without keeping them. */
std::size_t pixelDigest (const juce::Image& image)
{
    std::size_t digest = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const std::string_view row (reinterpret_cast<const char*> (data.getLinePointer (y)),
                                    static_cast<size_t> (image.getWidth() * data.pixelStride));
        digest = digest * 31 + std::hash<std::string_view> {}(row);
    }
    return digest;
}
} // namespace

// In any locale but "C" the framework's text layout frees and re-makes the locale's name for
// every string it lays out, so pictures painted side by side without care read freed memory
// now and then: AddressSanitizer reports it (make test-asan) in about four runs of this test
// in ten, mostly while the framework's caches are still cold. Each picture is a little longer
// than the one before, so that its labels stand elsewhere and are laid out afresh rather than
// found in the framework's cache of laid-out text.
TEST (TakePicture, PicturesPaintedSideBySideMatchEachPaintedAlone)
{
    const testing_support::ScopedEnvironment locale ("LC_ALL", "C.UTF-8");
    const corvane::review::PitchTrack track { threeNotes(), corvane::review::RowClock::ofFrames (48000.0), {}, {} };
    const corvane::review::AnalysisSettings settings;
    constexpr int threads = 3;
    constexpr int pictures = 300;
    const auto secondsOf = [] (int picture) { return 9.0 + 0.01 * picture; };
    const auto paint = [&] (int picture)
    { return pixelDigest (corvane::review::drawTakePicture (track, secondsOf (picture), settings)); };

    std::vector<std::size_t> sideBySide (pictures);
    std::atomic<int> next { 0 };
    std::vector<std::thread> painters;
    for (int t = 0; t < threads; ++t)
        painters.emplace_back (
            [&]
            {
                for (int picture; (picture = next++) < pictures;)
                    sideBySide[static_cast<size_t> (picture)] = paint (picture);
            });
    for (auto& painter : painters)
        painter.join();

    for (int picture = 0; picture < pictures; ++picture)
        ASSERT_EQ (sideBySide[static_cast<size_t> (picture)], paint (picture)) << secondsOf (picture) << " s";
}

/** How many pixels of two pictures of the same size differ, and by how much at most in any
    channel. */
std::pair<int, int> pixelDifference (const juce::Image& a, const juce::Image& b)
{
    int count = 0, most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto by = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                        std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            count += by > 0 ? 1 : 0;
            most = std::max (most, by);
        }
    return { count, most };
}

// A view that shows a long take a row at a time gets each row as the whole picture has it,
// labels included, but for the odd pixel that the whole picture's shifted origin rounds a
// level apart; asking past the last row gives the last.
TEST (TakePicture, EachRowPaintedAloneIsThatRowOfTheWholePicture)
{
    using namespace corvane::review;
    // 250 s: two full rows and a third of 10 s, the notes' pitches spread over all three.
    constexpr double sampleRate = 48000.0, seconds = 250.0;
    const auto frames = static_cast<size_t> (seconds * sampleRate / 2048.0);
    std::vector<FrameRow> rows (frames);
    std::vector<NoteEvent> notes;
    for (size_t i = 0; i < frames; ++i)
    {
        const auto note = 57 + static_cast<int> ((i / 100) % 12);
        rows[i].frequencyHz = 440.0f * std::exp2 (static_cast<float> (note - 69) / 12.0f + 0.1f / 12.0f);
        rows[i].nearest = corvane::NearestNote { note, 10.0f, note - 60 };
        rows[i].level = corvane::InputLevel::loudEnough;
        if (i % 100 == 0)
        {
            NoteEvent event;
            event.firstFrame = static_cast<int> (i);
            event.endFrame = static_cast<int> (i + 100);
            event.midiNote = note;
            event.semitonesAboveRoot = note - 60;
            event.figures.frames = 100;
            event.figures.medianCents = 10.0;
            notes.push_back (event);
        }
    }
    AnalysisSettings settings;
    settings.scale = corvane::Scale::chromatic;
    const PitchTrack track { rows, RowClock::ofFrames (sampleRate), {}, {} };
    const auto whole = drawTakePicture (track, seconds, settings, { {}, notes });
    ASSERT_EQ (whole.getHeight(), 3 * takePictureHeight);

    for (int row = 0; row < 4; ++row)
    {
        const auto alone = drawTakePictureRow (track, seconds, settings, notes, row);
        const auto shown = std::min (row, 2);
        ASSERT_EQ (alone.getWidth(), whole.getWidth());
        ASSERT_EQ (alone.getHeight(), takePictureHeight);
        const auto [count, most] =
            pixelDifference (alone, whole.getClippedImage (juce::Rectangle<int> (0, shown * takePictureHeight,
                                                                                 whole.getWidth(), takePictureHeight)));
        EXPECT_LE (count, 10) << "row " << row;
        EXPECT_LE (most, 1) << "row " << row;
    }
}

// Where the picture shows a moment (for a playhead) and which moment a click on it means.
TEST (TakePicture, PlacesMomentsOnTheRowsAndReadsThemBack)
{
    using namespace corvane::review;
    const auto metrics = takePictureMetrics();
    const auto left = corvane::plotLeft (metrics);
    const auto rightOf = [&metrics] (double rowSeconds)
    { return corvane::plotRight (metrics, static_cast<float> (takePictureWidth (rowSeconds))); };
    const struct
    {
        double duration, seconds;
        int row;
        float x;
    } cases[] = {
        { 10.0, 0.0, 0, left },
        { 10.0, 5.0, 0, (left + rightOf (10.0)) / 2.0f },
        { 10.0, 10.0, 0, rightOf (10.0) },
        { 10.0, 12.0, 0, rightOf (10.0) }, // past the end: at the end
        { 250.0, 60.0, 0, (left + rightOf (120.0)) / 2.0f },
        { 250.0, 120.0, 1, left }, // a row's end is the next row's start
        { 250.0, 250.0, 2, left + (rightOf (120.0) - left) * 10.0f / 120.0f },
    };
    for (const auto& c : cases)
    {
        const auto place = takePicturePlace (c.seconds, c.duration);
        EXPECT_EQ (place.row, c.row) << c.duration << " s take, at " << c.seconds;
        EXPECT_NEAR (place.x, c.x, 0.01f) << c.duration << " s take, at " << c.seconds;
        EXPECT_NEAR (takePictureMoment (place.row, place.x, c.duration), std::min (c.seconds, c.duration), 1e-3);
    }
    // Beside the plot: the row's start and end, never past the take.
    EXPECT_DOUBLE_EQ (takePictureMoment (1, 0.0f, 250.0), 120.0);
    EXPECT_DOUBLE_EQ (takePictureMoment (1, 1e6f, 250.0), 240.0);
    EXPECT_DOUBLE_EQ (takePictureMoment (2, 1e6f, 250.0), 250.0);
    EXPECT_DOUBLE_EQ (takePictureMoment (7, left, 250.0), 240.0); // a row past the last is the last

    // Drawn wider than its own width, a row spreads its time over the wider plot; a minimum
    // below its own width changes nothing.
    EXPECT_EQ (takePictureRowWidth (10.0, 2000), 2000);
    EXPECT_EQ (takePictureRowWidth (250.0, 2000), takePictureWidth (120.0));
    const auto wide = takePicturePlace (5.0, 10.0, 2000);
    EXPECT_NEAR (wide.x, (left + corvane::plotRight (metrics, 2000.0f)) / 2.0f, 0.01f);
    EXPECT_NEAR (takePictureMoment (0, wide.x, 10.0, 2000), 5.0, 1e-4);
    EXPECT_EQ (drawTakePictureRow ({}, 10.0, {}, {}, 0, 2000).getWidth(), 2000);
}

namespace
{
/** A take that climbs through a span of octaves from A3, a note a second, in the scale's
    steps: a line for each step of the span. */
corvane::review::PitchTrack climbing (int octaves, double seconds)
{
    using namespace corvane::review;
    const auto clock = RowClock::ofFrames (48000.0);
    std::vector<FrameRow> rows (static_cast<size_t> (seconds / clock.secondsPerRow));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto note = 57 + static_cast<int> (clock.centreOf (static_cast<double> (i))) % (12 * octaves + 1);
        rows[i].frequencyHz = 440.0f * std::exp2 (static_cast<float> (note - 69) / 12.0f);
        rows[i].nearest = corvane::NearestNote { note, 0.0f, note - 60 };
        rows[i].level = corvane::InputLevel::loudEnough;
    }
    return { rows, clock, {}, {} };
}
} // namespace

// Letters and digits at least takeLabelPixels tall in the pixels the picture is seen in: the
// tool's picture as it is, and a review view's row painted for its scale and shrunk to it, as
// the view does. Where there is less room, fewer lines and ticks are labelled, none running
// into the next.
TEST (TakePicture, LabelsAreReadableWhereSeenAndNeverCrowd)
{
    using namespace corvane::review;
    using namespace testing_support;
    struct Case
    {
        const char* what;
        float labelScale;
        int octaves;
        corvane::Scale scale;
    };
    const Case cases[] = {
        { "the tool's picture, an octave of a major scale", 1.0f, 1, corvane::Scale::major },
        { "the tool's picture, three chromatic octaves", 1.0f, 3, corvane::Scale::chromatic },
        { "a review view half the picture's height", 0.5f, 2, corvane::Scale::major },
        { "a low review view in a window scaled down", 0.2f, 1, corvane::Scale::major },
        { "a low review view, three chromatic octaves", 0.25f, 3, corvane::Scale::chromatic },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        constexpr double seconds = 30.0;
        const auto track = climbing (c.octaves, seconds);
        AnalysisSettings settings;
        settings.scale = c.scale;
        auto image = drawTakePictureRow (track, seconds, settings, {}, 0, 0, c.labelScale);
        if (c.labelScale != 1.0f)
            image = image.rescaled (juce::roundToInt (static_cast<float> (image.getWidth()) * c.labelScale),
                                    juce::roundToInt (static_cast<float> (image.getHeight()) * c.labelScale),
                                    juce::Graphics::highResamplingQuality);
        else
            EXPECT_EQ (drawTakePicture (track, seconds, settings).getBounds(), image.getBounds()) << "the same row";

        const auto seen = [&c] (float pictureUnits) { return static_cast<int> (pictureUnits * c.labelScale); };
        const auto metrics = takePictureMetrics (c.labelScale);
        const auto fontSeen = metrics.labelFontHeight * c.labelScale;
        const auto plotBottom = static_cast<float> (takePictureHeight) - takePictureAxisHeight (c.labelScale);

        // The note names in the left gutter, one over the other.
        const auto names =
            stackedLabels (image, { 0, 0, seen (corvane::plotLeft (metrics) - metrics.labelGap), seen (plotBottom) });
        ASSERT_GE (names.labels.size(), 3u);
        for (size_t i = 0; i < names.labels.size(); ++i)
        {
            EXPECT_GE (names.heights[i], takeLabelPixels) << "note name " << i << " is too small";
            // Two labels run together would make one taller than a line of text.
            EXPECT_LE (names.heights[i], fontSeen) << "note names " << i << " run into each other";
        }

        // The time axis's labels, side by side under their ticks: words whose spaces are less
        // than half a font height, each as wide as "30 s" at most.
        const auto axisFontSeen = fontSeen; // the axis's labels are as tall as the note names
        const auto labelsTop = seen (plotBottom + 5.0f + 1.0f) + 1;
        const auto axis = sideBySideLabels (image, { 0, labelsTop, image.getWidth(), image.getHeight() - labelsTop },
                                            juce::roundToInt (axisFontSeen / 2.0f));
        ASSERT_GE (axis.labels.size(), 3u);
        for (size_t i = 0; i < axis.labels.size(); ++i)
        {
            EXPECT_GE (axis.heights[i], takeLabelPixels) << "time label " << i << " is too small";
            EXPECT_LE (axis.labels[i].length(), 3.0f * axisFontSeen) << "time labels " << i << " run into each other";
        }
    }
}
