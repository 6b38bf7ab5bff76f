#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** What a renderer counts for profiling and for the tests that watch it: drawing time and the
    GL objects it holds. [OpenGL thread writes, any thread reads] */
struct RenderCounters
{
    /** Time spent drawing frames (everything but the profiling wait and the capture), in
        high-resolution ticks. */
    std::atomic<juce::int64> drawingTicks { 0 };

    /** GL buffers, programs and textures held now. */
    std::atomic<int> liveGLObjects { 0 };
};

/** Busy-waits for a number of seconds, to profile a renderer that takes that long per frame:
    busy on purpose, since a sleep would free the core a slow renderer keeps. Nothing for 0. */
inline void spinForProfiling (double seconds) noexcept
{
    if (! (seconds > 0.0))
        return;

    const auto end =
        juce::Time::getHighResolutionTicks() +
        static_cast<juce::int64> (seconds * static_cast<double> (juce::Time::getHighResolutionTicksPerSecond()));
    while (juce::Time::getHighResolutionTicks() < end)
    {
    }
}
