#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace corvane::app
{
/** Tells another thread when the audio thread is inside a stretch of code, so that it can take
    back what that code touches without a lock on the audio thread: it first changes a state
    that the audio thread reads on entry (so no later entry touches the thing), then waits until
    the audio thread is outside. The audio thread only stores two flags; the other thread may
    wait (for one block at most).

    Why it is safe: the flag and the state are sequentially consistent, so either the waiting
    thread sees the audio thread inside (and waits), or the audio thread's next entry comes after
    the state change in the single order of those operations and reads the new state. */
class AudioThreadPresence
{
public:
    /** Marks the audio thread inside for its lifetime. [audio thread] */
    class Scope
    {
    public:
        explicit Scope (AudioThreadPresence& presenceToMark) noexcept
            : presence (presenceToMark)
        {
            presence.inside.store (true);
        }

        ~Scope() noexcept
        {
            // The audio thread is the only writer, so a plain increment will do.
            presence.entries.store (presence.entries.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            presence.inside.store (false);
        }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        AudioThreadPresence& presence;
    };

    /** Returns once the audio thread is outside. Call after changing the state it reads on
        entry. [any thread but the audio thread] */
    void waitUntilOutside() const noexcept
    {
        while (inside.load())
            std::this_thread::yield();
    }

    /** How many times the audio thread has been inside: unchanged over a while means that no
        audio is running. [any thread] */
    std::uint64_t entryCount() const noexcept { return entries.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> inside { false };
    std::atomic<std::uint64_t> entries { 0 };

    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};
} // namespace corvane::app
