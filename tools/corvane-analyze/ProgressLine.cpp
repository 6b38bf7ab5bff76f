/*
 * Draws the progress line from its own thread, which sleeps on a condition variable and wakes to
 * redraw or to stop. The mutex covers the stopping and shown flags and all the writing, so other
 * output passed through whileClear cannot mix with a redraw. Workers touch only the atomic
 * counters and never wait for the lock.
 */
#include "ProgressLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace corvane::analyze
{
namespace
{
    constexpr auto quietStart = std::chrono::seconds (2);
    constexpr auto updateInterval = std::chrono::milliseconds (250);
} // namespace

ProgressLine::ProgressLine (int files, double seconds, bool enabled)
    : totalFiles (files)
    , totalSeconds (seconds)
{
    if (enabled)
        updater = std::thread ([this] { run(); });
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::run()
{
    std::unique_lock<std::mutex> guard (lock);
    // Returns true when finish() came within the quiet start, so short runs print nothing.
    if (wake.wait_for (guard, quietStart, [this] { return stopping; }))
        return;
    while (! stopping)
    {
        show();
        wake.wait_for (guard, updateInterval, [this] { return stopping; });
    }
}

void ProgressLine::show()
{
    const auto done = static_cast<double> (microsecondsDone.load (std::memory_order_relaxed)) / 1.0e6;
    const auto percent = totalSeconds > 0.0 ? std::min (100.0, 100.0 * done / totalSeconds) : 0.0;
    std::fprintf (stderr, "\r\033[Kcorvane-analyze: %d of %d files done, %.0f%% of the audio analysed",
                  filesDone.load (std::memory_order_relaxed), totalFiles, percent);
    std::fflush (stderr);
    shown = true;
}

void ProgressLine::clear()
{
    if (shown)
        std::fputs ("\r\033[K", stderr);
    shown = false;
}

void ProgressLine::whileClear (const std::function<void()>& write)
{
    const std::lock_guard<std::mutex> guard (lock);
    clear();
    write();
    std::fflush (stderr);
}

void ProgressLine::finish()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock so the thread cannot miss the wake-up between testing the flag and
        // sleeping; the lock is released before join because run() needs it to return.
        stopping = true;
        clear();
    }
    wake.notify_all();
    if (updater.joinable())
        updater.join();
}
} // namespace corvane::analyze
