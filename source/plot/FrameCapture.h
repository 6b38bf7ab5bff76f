#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** Reading rendered plot frames back, for pictures taken without anyone at the controls: once
    on the 240th frame (or the first complete frame after it) to the PNG file that
    CORVANE_CAPTURE_OUT names (read at construction), and whenever the screenshot run asks for
    the next frame.

    Threads: construction and request() on the message thread; frameRendered() and deliver()
    on the OpenGL thread; isDone() anywhere; image() on the message thread once isDone() has
    returned true (the done flag is stored with release order after the image). */
class FrameCapture final
{
public:
    /** Frames counted before the scheduled read-back: the 240th frame, counting from 0. */
    static constexpr int scheduledFrame = 239;

    FrameCapture();

    /** The path the scheduled read-back writes to, exactly as given; empty for none. */
    const juce::String& getPath() const noexcept { return path; }

    /** Asks for the next rendered frame to be read back. [message thread] */
    void request() noexcept;

    /** True once the requested (or scheduled) read-back has finished. [any thread] */
    bool isDone() const noexcept { return done.load (std::memory_order_acquire); }

    /** The last frame read back, opaque. [message thread, after isDone()] */
    juce::Image image() const { return lastImage; }

    /** Frames rendered so far. [any thread] */
    int renderedFrameCount() const noexcept { return renderedFrames.load(); }

    /** The number, counting from 0, of the frame last read back; -1 before any. [any thread,
        after isDone()] */
    int readBackFrame() const noexcept { return lastReadBackFrame.load(); }

    /** Counts a rendered frame and says whether it is to be read back now. A frame that is not
        complete (its still layer is being painted) is never read back: the read-back waits for
        the next complete one. [OpenGL thread] */
    bool frameRendered (bool complete) noexcept;

    /** Takes a frame read back from the framebuffer (RGBA bytes, rows bottom-up), keeps it as
        an opaque image, writes the PNG file if a path was given, and marks the read-back done.
        A file that cannot be written is skipped silently. [OpenGL thread] */
    void deliver (const juce::uint8* bottomUpRgba, int width, int height);

private:
    juce::String path;
    juce::File file;
    std::atomic<int> renderedFrames { 0 };
    std::atomic<int> frameBeingRead { -1 }, lastReadBackFrame { -1 };
    std::atomic<bool> requested { false };
    std::atomic<bool> done { true };
    juce::Image lastImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameCapture)
};
