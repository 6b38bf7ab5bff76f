// The picture of a take, painted on several threads at once as the tool does when it is given
// many files.
#include "ScopedEnvironment.h"
#include "plot/TakePlot.h"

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
    const auto rows = threeNotes();
    const corvane::review::AnalysisSettings settings;
    constexpr int threads = 3;
    constexpr int pictures = 300;
    const auto secondsOf = [] (int picture) { return 9.0 + 0.01 * picture; };
    const auto paint = [&] (int picture)
    { return pixelDigest (corvane::review::drawTakePicture (rows, 48000.0, secondsOf (picture), settings)); };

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
