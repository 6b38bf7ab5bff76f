/*
 * Decides which rendered frame is read back and keeps its pixels as an image. frameRendered counts
 * each frame and answers whether it is due; deliver then stores the pixels and sets done, which
 * holds further read-backs off until request clears it.
 */
#include "plot/FrameCapture.h"

#include "devtools/DeveloperSwitches.h"
#include "plot/PngFile.h"

namespace
{
juce::Image opaqueImageFromBottomUpRgba (const juce::uint8* pixels, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            // The framebuffer's first row is the bottom one.
            const auto* row = pixels + static_cast<size_t> (height - 1 - y) * static_cast<size_t> (width) * 4;
            for (int x = 0; x < width; ++x)
            {
                // The alpha byte p[3] is left out, and a colour made from three bytes is opaque.
                const auto* p = row + static_cast<size_t> (x) * 4;
                data.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
            }
        }
    }
    return image;
}
} // namespace

FrameCapture::FrameCapture()
    : path (DeveloperSwitches::text (DeveloperSwitches::captureOut))
    , file (DeveloperSwitches::fileAt (path))
{
    // Taken exactly as given, unlike the screenshot's path, which is trimmed.
    done = path.isEmpty();
}

void FrameCapture::request() noexcept
{
    done.store (false);
    requested.store (true);
}

bool FrameCapture::frameRendered (bool complete) noexcept
{
    const auto frame = renderedFrames++;
    // With a path set and no request, an incomplete frame 239 followed by a complete 240 gives
    // frame 240.
    const auto due = complete && ! done.load() && (frame >= scheduledFrame || requested.load());
    // Noted here because renderedFrames has already moved on and deliver is not told the number.
    if (due)
        frameBeingRead = frame;
    return due;
}

void FrameCapture::deliver (const juce::uint8* bottomUpRgba, int width, int height)
{
    lastImage = opaqueImageFromBottomUpRgba (bottomUpRgba, width, height);

    if (path.isNotEmpty())
        corvane::writePng (lastImage, file); // a file that cannot be written is skipped

    lastReadBackFrame = frameBeingRead.load();
    done.store (true, std::memory_order_release);
}
