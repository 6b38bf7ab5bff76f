#include "review/ReviewThreads.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace corvane::review
{
int availableCores() noexcept
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        return std::max (1, CPU_COUNT (&allowed));
#endif
    return std::max (1, static_cast<int> (std::thread::hardware_concurrency()));
}

ReviewThreads::ReviewThreads (int threadCount)
{
    for (int i = 0; i < std::max (1, threadCount); ++i)
        threads.emplace_back ([this] { work(); });
}

ReviewThreads::~ReviewThreads()
{
    {
        const std::scoped_lock stopping_ (lock);
        stopping = true;
    }
    wake.notify_all();
    for (auto& thread : threads)
        thread.join();
}

ReviewThreads& ReviewThreads::shared()
{
    static ReviewThreads threads (availableCores());
    return threads;
}

void ReviewThreads::run (std::function<void()> task)
{
    {
        const std::scoped_lock handing (lock);
        tasks.push_back (std::move (task));
    }
    wake.notify_one();
}

void ReviewThreads::work()
{
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock taking (lock);
            wake.wait (taking, [this] { return stopping || ! tasks.empty(); });
            if (tasks.empty())
                return;
            task = std::move (tasks.front());
            tasks.pop_front();
        }
        task();
    }
}
} // namespace corvane::review
