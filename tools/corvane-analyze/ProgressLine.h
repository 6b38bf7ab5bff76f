#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane::analyze
{
/** A single self-updating line on standard error while long work runs: files done of the total
    and the audio analysed so far. It appears only once the work has taken a couple of seconds
    and only when enabled (standard error is a terminal and --quiet was not given); the workers
    only add to two counters, so it costs the analysis nothing measurable. */
class ProgressLine final
{
public:
    /** totalSeconds: the length of all the audio to analyse (0 when not known). */
    ProgressLine (int totalFiles, double totalSeconds, bool enabled);
    ~ProgressLine();

    /** [any thread] */
    void addSamples (long long count, double sampleRate) noexcept
    {
        microsecondsDone.fetch_add (static_cast<long long> (static_cast<double> (count) * 1.0e6 / sampleRate),
                                    std::memory_order_relaxed);
    }
    void fileDone() noexcept { filesDone.fetch_add (1, std::memory_order_relaxed); }

    /** Runs write (which writes whole lines to standard error) with the progress line cleared. */
    void whileClear (const std::function<void()>& write);

    /** Stops updating and clears the line. */
    void finish();

private:
    const int totalFiles;
    const double totalSeconds;
    std::atomic<long long> microsecondsDone { 0 };
    std::atomic<int> filesDone { 0 };
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool shown = false;
    std::thread updater;

    void run();
    void show();
    void clear();
};
} // namespace corvane::analyze
