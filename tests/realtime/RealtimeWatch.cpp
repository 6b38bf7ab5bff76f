/*
 * Stands in for the C allocator, a few pthread and semaphore calls and the global operator new and
 * delete, counting calls on their way to the C library. The wrappers add to the calling thread's
 * running totals only while that thread's flag is set; the live count moves on every thread
 * regardless. A watch copies the totals, sets the flag and later reports totals minus copy, so the
 * totals are never reset. The executable's address range must be known before the flag goes up,
 * since it decides which allocations count as its own.
 */
#include "realtime/RealtimeWatch.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

// glibc's own allocator entry points. The wrappers forward to these instead of looking the
// originals up, because dlsym may itself allocate and would come back into a wrapper.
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
// The totals when startWatchingThisThread ran. Being per thread, they serve only a stop made on
// the same thread.
thread_local realtime::Counts unscopedStart;

std::atomic<std::int64_t> liveCount { 0 };

// The executable's code, found once before any watch starts, so the allocator functions below
// only compare addresses.
std::uintptr_t executableCodeStart = 0, executableCodeEnd = 0;

// Widens one range over the executable's code segments. Loaded at 0x5000, a segment with p_vaddr
// 0x1000 and p_memsz 0x800 gives 0x6000 up to, but not including, 0x6800. A non-zero end marks the
// search as done.
void findExecutableCode()
{
    if (executableCodeEnd != 0)
        return;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void*)
        {
            // The first object listed is the executable itself.
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                    continue;
                const auto start = info->dlpi_addr + segment.p_vaddr;
                if (executableCodeStart == 0 || start < executableCodeStart)
                    executableCodeStart = start;
                executableCodeEnd = std::max<std::uintptr_t> (executableCodeEnd, start + segment.p_memsz);
            }
            // A non-zero result ends dl_iterate_phdr here, so shared libraries never widen the
            // range.
            return 1;
        },
        nullptr);
}

bool isExecutableCode (const void* address)
{
    const auto value = reinterpret_cast<std::uintptr_t> (address);
    return value >= executableCodeStart && value < executableCodeEnd;
}

// The live count guards no other memory, so relaxed order is enough; the per-thread totals need no
// atomics.
void noteAllocation (const void* caller)
{
    liveCount.fetch_add (1, std::memory_order_relaxed);
    if (watching)
    {
        ++threadCounts.allocations;
        if (isExecutableCode (caller))
            ++threadCounts.ownAllocations;
    }
}

// Freeing null must not count: no allocation stands against it, and the live count would drift
// down.
void noteDeallocation (void* pointer)
{
    if (pointer == nullptr)
        return;
    liveCount.fetch_sub (1, std::memory_order_relaxed);
    if (watching)
        ++threadCounts.deallocations;
}

// RTLD_NEXT skips this executable's own definition; the default search would find the wrapper
// again and recurse without end.
template <typename Function>
Function nextSymbol (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C"
{
    // The return address has to be read in the wrapper itself. One call deeper it would point into
    // this code, and every allocation would look like the executable's own.
    void* malloc (size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_calloc (count, size);
    }

    // A null pointer makes this a malloc, so a new live block is counted. Otherwise one block
    // takes the place of another and the live count stays as it is.
    void* realloc (void* pointer, size_t size)
    {
        if (pointer == nullptr)
        {
            noteAllocation (__builtin_return_address (0));
        }
        else if (watching)
        {
            // resizing on a watched thread counts as allocating
            ++threadCounts.allocations;
            if (isExecutableCode (__builtin_return_address (0)))
                ++threadCounts.ownAllocations;
        }
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        noteDeallocation (pointer);
        __libc_free (pointer);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    // The real function is looked up on the first call and kept. The count does not depend on
    // whether the lock was contended.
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

// The global operator new, replaced so that an allocation is attributed to whoever called new
// (the C++ library's own operator new would be the caller of malloc every time). It allocates
// with the C library directly so that malloc does not count it a second time.
namespace
{
// Returns null on failure and leaves throwing to allocateOrThrow. Size 0 becomes 1 because new
// must give a non-null pointer. Where max_align_t is 16, an alignment of 64 goes to
// __libc_memalign, while 16 and the default 0 go to __libc_malloc, which already aligns that far.
void* allocateFor (const void* caller, std::size_t size, std::size_t alignment = 0)
{
    noteAllocation (caller);
    if (size == 0)
        size = 1;
    return alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size) : __libc_malloc (size);
}

void* allocateOrThrow (const void* caller, std::size_t size, std::size_t alignment = 0)
{
    if (auto* memory = allocateFor (caller, size, alignment))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocateOrThrow (__builtin_return_address (0), size);
}

void* operator new[] (std::size_t size)
{
    return allocateOrThrow (__builtin_return_address (0), size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow (__builtin_return_address (0), size, static_cast<std::size_t> (alignment));
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow (__builtin_return_address (0), size, static_cast<std::size_t> (alignment));
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateFor (__builtin_return_address (0), size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateFor (__builtin_return_address (0), size);
}

// Goes through the free above, which does the counting, so a delete counts once.
void operator delete (void* pointer) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, std::align_val_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    free (pointer);
}

void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    free (pointer);
}

namespace realtime
{
namespace
{
    // The braces fill Counts by position, so the order must follow its declaration; the fields
    // share one type and a swap would still compile.
    Counts difference (const Counts& now, const Counts& start)
    {
        return { now.allocations - start.allocations, now.deallocations - start.deallocations, now.locks - start.locks,
                 now.waits - start.waits, now.ownAllocations - start.ownAllocations };
    }
} // namespace

// The comma expression finds the code range first, then yields the totals to copy. The flag is set
// last, in the body.
ScopedWatch::ScopedWatch()
    : start ((findExecutableCode(), threadCounts))
{
    watching = true;
}

ScopedWatch::~ScopedWatch()
{
    watching = false;
}

Counts ScopedWatch::counts() const
{
    return difference (threadCounts, start);
}

void startWatchingThisThread()
{
    findExecutableCode();
    unscopedStart = threadCounts;
    watching = true;
}

// With 7 allocations in the totals at the start and 9 now, this returns 2.
Counts stopWatchingThisThread()
{
    watching = false;
    return difference (threadCounts, unscopedStart);
}

std::int64_t liveAllocations()
{
    return liveCount.load();
}
} // namespace realtime
