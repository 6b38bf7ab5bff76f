#pragma once

#include <atomic>
#include <cstdint>

/** Counts heap operations and lock waits made by the calling thread while it is watched.
    The counting works by interposing the C library's allocator and pthread locking
    functions in the test executable, so it sees everything that JUCE, the C++ library and
    our code do underneath, not only operator new. */
namespace realtime
{
struct Counts
{
    std::int64_t allocations = 0;
    std::int64_t deallocations = 0;
    std::int64_t locks = 0;
    std::int64_t waits = 0;

    /** The allocations called for by code compiled into this executable (ours, JUCE's, and
        the standard library's inline code), as opposed to shared libraries such as the
        OpenGL driver, whose own caches are not ours to keep still. */
    std::int64_t ownAllocations = 0;

    bool isClean() const { return allocations == 0 && deallocations == 0 && locks == 0 && waits == 0; }
};

/** Watches the calling thread for as long as it lives. */
class ScopedWatch
{
public:
    ScopedWatch();
    ~ScopedWatch();
    Counts counts() const;

private:
    Counts start;
};

/** The same without a scope, for threads the test does not own (a framework's render thread
    runs one callback to start and another to stop). */
void startWatchingThisThread();
Counts stopWatchingThisThread();

/** Process-wide count of allocations minus deallocations since start-up, all threads. */
std::int64_t liveAllocations();
} // namespace realtime
