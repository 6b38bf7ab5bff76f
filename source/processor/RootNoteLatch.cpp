#include "processor/RootNoteLatch.h"

#include <algorithm>

namespace corvane
{
void RootNoteLatch::applyRequests (int requestedRoot, int steps) noexcept
{
    if (isValidRoot (requestedRoot))
        rootNote = requestedRoot;

    if (steps != 0)
    {
        // Widened so that any number of queued clicks clamps instead of overflowing.
        const auto stepped = static_cast<long long> (rootNote) + steps;
        rootNote = static_cast<int> (std::clamp<long long> (stepped, lowestRootNote, highestRootNote));
    }
}

void RootNoteLatch::applyMidiEvent (const std::uint8_t* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return;

    const auto kind = data[0] & 0xf0;
    const auto number = static_cast<int> (data[1]);
    const auto velocity = data[2];

    if (kind == 0x90 && velocity > 0 && number < 128)
    {
        // The first note played from silence latches the root; notes added while it is held
        // leave it alone.
        const auto note = static_cast<size_t> (number);
        if (! heldNotes.test (note))
        {
            if (heldNotes.none())
                rootNote = std::clamp (number, lowestRootNote, highestRootNote);
            heldNotes.set (note);
        }
    }
    else if ((kind == 0x80 || kind == 0x90) && number < 128)
    {
        heldNotes.reset (static_cast<size_t> (number));
    }
    else if (kind == 0xb0 && (number == 120 || number == 123))
    {
        heldNotes.reset();
    }
}
} // namespace corvane
