#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::review
{
/** The cores this process may run on: those its CPU affinity allows (what `taskset` sets), at
    least one. */
int availableCores() noexcept;

/** Threads that run the parts of long work, in the order the parts were handed over. The
    reviews under way share one set (shared()), as large as the cores the process may use, so
    that reviews side by side never ask for more threads than there are cores. A task must not
    wait for another task of the same set. [any thread] */
class ReviewThreads final
{
public:
    explicit ReviewThreads (int threadCount);
    ~ReviewThreads(); // runs the tasks handed over, then stops

    ReviewThreads (const ReviewThreads&) = delete;
    ReviewThreads& operator= (const ReviewThreads&) = delete;

    /** The set the reviews share, made on first use with availableCores() threads. */
    static ReviewThreads& shared();

    int size() const noexcept { return static_cast<int> (threads.size()); }

    /** Hands a task over to the first thread free. */
    void run (std::function<void()> task);

private:
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks; // [guarded by lock]
    bool stopping = false;                   // [guarded by lock]
    std::vector<std::thread> threads;

    void work();
};
} // namespace corvane::review
