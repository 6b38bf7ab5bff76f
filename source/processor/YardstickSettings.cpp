/*
 * Keeps the reference pitch and tuning under a lock and hands readers a lock-free copy, while
 * transposition and key spelling live in atomics of their own. Each setter ends by raising the
 * edit count that feeds the revision. A tuning is stored with the tuning-system count it was set
 * under, and both read paths drop it once that count has moved on.
 */
#include "processor/YardstickSettings.h"

#include <algorithm>

namespace corvane
{
YardstickSettings::YardstickSettings()
{
    const std::scoped_lock lock (writing);
    publish();
}

void YardstickSettings::setReferencePitch (float hz)
{
    const std::scoped_lock lock (writing);
    chosen.a4Hz = std::clamp (hz, lowestReferencePitchHz, highestReferencePitchHz);
    publish();
}

void YardstickSettings::setTuning (std::optional<TuningChoice> tuning)
{
    const std::scoped_lock lock (writing);
    chosen.tuning = std::move (tuning);
    tuningSetAfterChanges = tuningSystemChanges.load (std::memory_order_acquire);
    publish();
}

YardstickChoice YardstickSettings::choice() const
{
    const std::scoped_lock lock (writing);
    auto current = chosen;
    if (tuningSetAfterChanges != tuningSystemChanges.load (std::memory_order_acquire))
        current.tuning.reset();
    return current;
}

void YardstickSettings::setTransposition (int semitones) noexcept
{
    transpositionSemitones.store (std::clamp (semitones, lowestTransposition, highestTransposition),
                                  std::memory_order_relaxed);
    // Comes after the store, so a reader that sees the new revision also sees the new value.
    edits.fetch_add (1, std::memory_order_release);
}

void YardstickSettings::setSpellForKey (bool shouldSpellForKey) noexcept
{
    spellForKey.store (shouldSpellForKey, std::memory_order_relaxed);
    edits.fetch_add (1, std::memory_order_release);
}

Yardstick YardstickSettings::yardstick() const noexcept
{
    auto current = published.load();
    if (current.tuningSystemChanges != tuningSystemChanges.load (std::memory_order_acquire))
        current.yardstick.tuning.reset();
    return current.yardstick;
}

void YardstickSettings::publish()
{
    // The old count goes along to keep a dropped tuning dropped: set at count 3, it stays out once
    // the count is 4, even when a new reference pitch publishes again.
    published.store ({ chosen.yardstick(), tuningSetAfterChanges });
    edits.fetch_add (1, std::memory_order_release);
}
} // namespace corvane
