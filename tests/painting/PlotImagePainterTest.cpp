// The plot's still layer painted in software, with no OpenGL context and no window.
#include "plot/PlotImagePainter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float width = 622.0f;
constexpr float height = 532.0f;

// Root 60, equal temperament and two octaves are fixed here; only the scale and height vary. Major
// gives 15 lines, notes 48 to 72, ordered from the bottom of the plot upward, so `lines[i + 1]` is
// the line just above `lines[i]`.
std::vector<corvane::TuningLine> linesFor (corvane::Scale scale, float layoutHeight = height)
{
    return corvane::buildTuningLines ({ 60, corvane::TuningSystem::equalTemperament, scale,
                                        corvane::DisplayRange::twoOctaves, width, layoutHeight,
                                        corvane::normalPlotMetrics, corvane::Yardstick {} });
}

// Compares exact colours and stops at the first difference. An empty area counts as the same, so a
// true result means something only for an area that has pixels.
bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (PlotImagePainter, LinesInTheirColoursOnATransparentLayerAtAnyScale)
{
    const auto lines = linesFor (corvane::Scale::major);
    ASSERT_EQ (lines.size(), 15u);
    const PlotImagePainter::Content content { lines, corvane::normalPlotMetrics, width,
                                              corvane::NoteNaming { corvane::NoteSpelling::flats },
                                              corvane::Scale::major };

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = PlotImagePainter::render (content, static_cast<int> (width * scale),
                                                     static_cast<int> (height * scale), scale);
        ASSERT_EQ (image.getWidth(), static_cast<int> (width * scale));
        // The middle column, 311 at scale 1, lies between the gutters that end at 42 and begin at
        // 592, so no label can colour the sampled pixel.
        const auto x = static_cast<int> (width * scale / 2.0f);
        int checked = 0;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            const auto band = corvane::lineBand (line, corvane::normalPlotMetrics, width);
            // The first pixel row that starts at or below the band's top. For the middle root line
            // at scale 1 the band runs from 264.5 to 267.5, which gives row 265; it ends at 266,
            // so it is checked. An edge row that is only partly covered would be blended and miss
            // the exact colour.
            const auto row = static_cast<int> (std::ceil (band.y * scale));
            if (static_cast<float> (row + 1) <= (band.y + band.height) * scale) // a row the band covers fully
            {
                EXPECT_EQ (image.getPixelAt (x, row).getARGB(), line.isRoot ? 0xff95deffu : 0xff4f5664u)
                    << "line " << line.midiNote;
                ++checked;
            }
            if (i + 1 < lines.size())
            {
                // Even the closest lines, a semitone apart, are about 20 px apart at scale 1, so
                // the midpoint is well clear of both bands.
                EXPECT_EQ (image.getPixelAt (x, static_cast<int> ((line.y + lines[i + 1].y) / 2.0f * scale)).getAlpha(),
                           0)
                    << "nothing between lines";
            }
        }
        // A 1.75 px band can fall so that it covers no whole row and is skipped above. This keeps
        // the loop from passing with hardly any colour compared.
        EXPECT_GE (checked, 5);
    }

    // A picture without width or height comes back as an invalid image, whereas a plot without
    // lines, below, still gives a valid one that is fully transparent.
    EXPECT_FALSE (PlotImagePainter::render (content, 0, 532, 1.0f).isValid());
    EXPECT_FALSE (PlotImagePainter::render (content, 622, 0, 1.0f).isValid());

    const std::vector<corvane::TuningLine> none;
    const auto empty = PlotImagePainter::render ({ none, corvane::normalPlotMetrics, width, {}, {} }, 64, 48, 1.0f);
    ASSERT_TRUE (empty.isValid());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (empty.getPixelAt (x, y).getAlpha(), 0);
}

TEST (PlotImagePainter, SpellingChangesOnlyTheNamesAndTheScaleOnlyTheDegreeLabels)
{
    const auto lines = linesFor (corvane::Scale::chromatic);
    // `labelScale` goes into the content only. The lines stay chromatic in every picture, so a
    // difference between two pictures comes from the labels and not from the lines' places.
    const auto render = [&] (corvane::NoteSpelling spelling, corvane::Scale labelScale)
    {
        return PlotImagePainter::render (
            { lines, corvane::normalPlotMetrics, width, corvane::NoteNaming { spelling }, labelScale },
            static_cast<int> (width), static_cast<int> (height), 1.0f);
    };
    const auto flats = render (corvane::NoteSpelling::flats, corvane::Scale::chromatic);
    const auto sharps = render (corvane::NoteSpelling::sharps, corvane::Scale::chromatic);
    const auto otherLabels = render (corvane::NoteSpelling::flats, corvane::Scale::blues); // its tritone is b5, not #4

    const auto& metrics = corvane::normalPlotMetrics;
    const juce::Rectangle<int> leftGutter (0, 0, static_cast<int> (corvane::plotLeft (metrics)),
                                           static_cast<int> (height));
    const auto right = static_cast<int> (corvane::plotRight (metrics, width));
    const juce::Rectangle<int> rightGutter (right, 0, static_cast<int> (width) - right, static_cast<int> (height));
    // The three areas tile the picture without overlap: 0 to 42, 42 to 592 and 592 to 622. A label
    // that spilled out of its gutter would therefore show up as a change in the line area.
    const juce::Rectangle<int> lineArea (leftGutter.getRight(), 0, right - leftGutter.getRight(),
                                         static_cast<int> (height));

    EXPECT_FALSE (sameArea (flats, sharps, leftGutter)) << "Db and C# look different";
    EXPECT_TRUE (sameArea (flats, sharps, rightGutter));
    EXPECT_TRUE (sameArea (flats, sharps, lineArea));

    EXPECT_TRUE (sameArea (flats, otherLabels, leftGutter));
    EXPECT_FALSE (sameArea (flats, otherLabels, rightGutter)) << "degree labels follow the scale";
    EXPECT_TRUE (sameArea (flats, otherLabels, lineArea));
}
