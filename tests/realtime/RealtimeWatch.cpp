#include "realtime/RealtimeWatch.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <cstddef>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
// Plain thread-locals of the executable: reading them never allocates.
thread_local bool watching = false;
thread_local realtime::Counts threadCounts;

std::atomic<std::int64_t> liveCount { 0 };

void noteAllocation()
{
    liveCount.fetch_add (1, std::memory_order_relaxed);
    if (watching)
        ++threadCounts.allocations;
}

void noteDeallocation (void* pointer)
{
    if (pointer == nullptr)
        return;
    liveCount.fetch_sub (1, std::memory_order_relaxed);
    if (watching)
        ++threadCounts.deallocations;
}

template <typename Function>
Function nextSymbol (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        if (pointer == nullptr)
            noteAllocation();
        else if (watching)
            ++threadCounts.allocations; // resizing on a watched thread counts as allocating
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        noteDeallocation (pointer);
        __libc_free (pointer);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        static const auto real = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        if (watching)
            ++threadCounts.locks;
        return real (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static const auto real = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        if (watching)
            ++threadCounts.locks;
        return real (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        static const auto real = nextSymbol<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
        if (watching)
            ++threadCounts.waits;
        return real (condition, mutex);
    }

    int sem_wait (sem_t* semaphore)
    {
        static const auto real = nextSymbol<int (*) (sem_t*)> ("sem_wait");
        if (watching)
            ++threadCounts.waits;
        return real (semaphore);
    }
}

namespace realtime
{
ScopedWatch::ScopedWatch()
    : start (threadCounts)
{
    watching = true;
}

ScopedWatch::~ScopedWatch()
{
    watching = false;
}

Counts ScopedWatch::counts() const
{
    const auto now = threadCounts;
    return { now.allocations - start.allocations, now.deallocations - start.deallocations, now.locks - start.locks,
             now.waits - start.waits };
}

std::int64_t liveAllocations()
{
    return liveCount.load();
}
} // namespace realtime
