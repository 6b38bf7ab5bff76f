#pragma once

#include "analysis/SequencedRecord.h"
#include "theory/NoteNaming.h"
#include "theory/YardstickChoice.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvane
{
/** The musician's yardstick as the plug-in keeps it: the reference pitch, the tuning that
    replaces the tuning system, the transposition and the spelling for the key.

    Set from the editor or a state restore, which take turns under a lock of their own (never
    taken by the audio or analysis threads); read lock-free by the analysis, the plot and the
    editor. A change of the tuning system (the editor, a restore or host automation, on any
    thread) clears the tuning: it only counts the change, and a tuning stays in force only
    while the count is the one it was set under, so nothing is written on the thread that
    changed the parameter. */
class YardstickSettings final
{
public:
    YardstickSettings();

    // [message thread, or the host's state thread]
    void setReferencePitch (float hz);
    void setTuning (std::optional<TuningChoice> tuning);
    /** The reference pitch and the tuning as chosen; no tuning once the tuning system changed. */
    YardstickChoice choice() const;

    // [any thread, lock-free]
    void setTransposition (int semitones) noexcept;
    void setSpellForKey (bool shouldSpellForKey) noexcept;
    int transposition() const noexcept { return transpositionSemitones.load (std::memory_order_relaxed); }
    bool spellsForKey() const noexcept { return spellForKey.load (std::memory_order_relaxed); }
    NoteNaming naming (NoteSpelling spelling) const noexcept { return { spelling, transposition(), spellsForKey() }; }

    /** What the steps are measured against now. */
    Yardstick yardstick() const noexcept;

    /** A number that changes whenever anything here does, for a reader that redraws on change. */
    std::uint32_t revision() const noexcept
    {
        return edits.load (std::memory_order_acquire) + tuningSystemChanges.load (std::memory_order_acquire);
    }

    /** The tuning system changed: the tuning no longer applies. */
    void tuningSystemChanged() noexcept { tuningSystemChanges.fetch_add (1, std::memory_order_release); }

private:
    struct Published
    {
        Yardstick yardstick;
        std::uint32_t tuningSystemChanges = 0; // when the tuning was set
    };

    mutable std::mutex writing;
    YardstickChoice chosen;                    // [under writing]
    std::uint32_t tuningSetAfterChanges = 0;   // [under writing]
    SequencedRecord<Published> published;      // written under writing, read anywhere
    std::atomic<std::uint32_t> tuningSystemChanges { 0 };
    std::atomic<int> transpositionSemitones { 0 };
    std::atomic<bool> spellForKey { false };
    std::atomic<std::uint32_t> edits { 0 };

    void publish(); // [under writing]
};
} // namespace corvane
