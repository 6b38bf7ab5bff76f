#pragma once

#include "theory/Tuning.h"

#include <bitset>
#include <cstdint>

namespace corvane
{
/** The working root note of the audio thread: put in force by requests (a restored root, the
    editor's semitone steps) and latched by the first note played on the MIDI input from
    silence. Always within lowestRootNote..highestRootNote. Allocates nothing. [audio thread] */
class RootNoteLatch final
{
public:
    /** Puts a requested root in force (one outside the range is ignored), then adds the
        steps, clamped to the range however many there are. Requests come before the block's
        MIDI, so that a note played in the same block has the last word. */
    void applyRequests (int requestedRoot, int steps) noexcept;

    /** One MIDI event: a note-on from silence latches its note (clamped to the range); notes
        added while one is held leave the root alone; note-offs, and all-notes-off or
        all-sound-off controllers, release held notes. Shorter events are ignored. */
    void applyMidiEvent (const std::uint8_t* data, int numBytes) noexcept;

    int root() const noexcept { return rootNote; }

    /** The root a save writes: a restored root still waiting for the audio thread (pending,
        -1 for none) is already the project's root; otherwise the latched one. */
    static constexpr int rootToSave (int pendingRequest, int latchedRoot) noexcept
    {
        return isValidRoot (pendingRequest) ? pendingRequest : latchedRoot;
    }

    static constexpr bool isValidRoot (int note) noexcept { return note >= lowestRootNote && note <= highestRootNote; }

private:
    std::bitset<128> heldNotes;
    int rootNote = defaultRootNote;
};
} // namespace corvane
