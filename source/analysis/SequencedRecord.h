#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace corvane
{
/** A record handed from one writer thread to any number of readers without locks, under a
    sequence counter: the writer makes the counter odd, stores the record and makes it even;
    a reader copies counter, record and counter again until both counters are equal and even.

    The record is kept as atomic 32-bit words, so a reader that copies while the writer stores
    gets a stale mixture that it then discards, never a data race. Words are stored with
    release and loaded with acquire order: a reader that sees any word of a newer version is
    then bound to see the counter moved on, so it retries. (On x86 these are plain moves; the
    ordering needs no fences, which ThreadSanitizer could not follow.) The writer never waits
    for readers; a reader retries only while a store is in progress. */
template <typename Record>
class SequencedRecord final
{
    static_assert (std::is_trivially_copyable_v<Record>, "records are copied as raw words");
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);

public:
    using Word = std::uint32_t;
    static constexpr size_t numWords = (sizeof (Record) + sizeof (Word) - 1) / sizeof (Word);

    /** Starts with every word zero and the counter at 0; the owner publishes a first version. */
    SequencedRecord() noexcept = default;

    /** Publishes a new version. One writer thread only. */
    void store (const Record& record) noexcept
    {
        std::array<Word, numWords> words {};
        std::memcpy (words.data(), &record, sizeof (Record));

        const auto start = sequence.load (std::memory_order_relaxed);
        sequence.store (start + 1, std::memory_order_relaxed);
        for (size_t i = 0; i < numWords; ++i)
            storage[i].store (words[i], std::memory_order_release);
        sequence.store (start + 2, std::memory_order_release);
    }

    /** A consistent copy of the latest complete version. Any thread; never blocks the writer. */
    Record load() const noexcept
    {
        std::array<Word, numWords> words;
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            for (size_t i = 0; i < numWords; ++i)
                words[i] = storage[i].load (std::memory_order_acquire);
            const auto after = sequence.load (std::memory_order_relaxed);

            if (before == after && (before & 1u) == 0)
                break;
        }

        Record record;
        std::memcpy (static_cast<void*> (&record), words.data(), sizeof (Record));
        return record;
    }

    /** The number of stores begun, times two; odd while a store is in progress. */
    Word sequenceNumber() const noexcept { return sequence.load (std::memory_order_acquire); }

private:
    std::atomic<Word> sequence { 0 };
    std::array<std::atomic<Word>, numWords> storage {};
};
} // namespace corvane
