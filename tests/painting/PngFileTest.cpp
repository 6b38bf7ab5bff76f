// The one PNG writer: what it writes reads back as the picture, and it replaces what was there.
#include "plot/PngFile.h"

#include <gtest/gtest.h>

namespace
{
// Each channel varies in its own way, so swapped channels, flipped rows or a shifted picture would
// not compare equal. Full opacity matters: JUCE keeps ARGB pixels premultiplied by alpha, and only
// opaque colours are sure to survive that unchanged.
juce::Image gradient (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour (static_cast<juce::uint8> (x * 7), static_cast<juce::uint8> (y * 5),
                                            static_cast<juce::uint8> (x + y), static_cast<juce::uint8> (255)));
    return image;
}

// The sizes are compared first, so a file that fails to load, giving an image of size 0 by 0,
// counts as different.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}
} // namespace

TEST (PngFile, WritesAPictureThatReadsBackAndReplacesALargerFile)
{
    const juce::TemporaryFile temporary (".png");
    const auto& file = temporary.getFile();
    // The raw picture is only 30 * 20 * 4 = 2400 bytes, so a writer that overwrote in place would
    // leave a long tail of x's.
    ASSERT_TRUE (file.replaceWithData (std::string (200000, 'x').data(), 200000));

    const auto picture = gradient (30, 20);
    ASSERT_TRUE (corvane::writePng (picture, file));

    juce::MemoryBlock expected;
    {
        // The stream trims the block to the bytes written when it is destroyed, so the size is
        // read only after this scope ends.
        juce::MemoryOutputStream stream (expected, false);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));
    }
    EXPECT_EQ (file.getSize(), static_cast<juce::int64> (expected.getSize())) << "nothing of the old file is left";
    EXPECT_TRUE (samePixels (juce::ImageFileFormat::loadFrom (file), picture));
}

TEST (PngFile, FailsWhereNoFileCanBeWritten)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    // Creating the child also creates its parent, which turns the temporary path into a folder
    // that is not empty.
    ASSERT_TRUE (folder.getChildFile ("kept.txt").create().wasOk());
    EXPECT_FALSE (corvane::writePng (gradient (4, 4), folder.getChildFile ("missing").getChildFile ("a.png")));
    EXPECT_FALSE (corvane::writePng (gradient (4, 4), folder)) << "a folder with files in it is not replaced";
    EXPECT_TRUE (folder.isDirectory());
    // The temporary file's own clean-up does not delete a folder that still has something in it.
    folder.deleteRecursively();
}
