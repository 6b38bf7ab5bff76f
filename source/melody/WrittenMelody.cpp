#include "melody/WrittenMelody.h"

#include <algorithm>

namespace corvane::melody
{
WrittenMelody topLineOf (std::vector<WrittenNote> notes)
{
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const auto& a, const auto& b) { return a.startSeconds < b.startSeconds; });
    WrittenMelody melody;
    for (std::size_t first = 0; first < notes.size();)
    {
        // The notes sounding together with the first: their top one is the line's.
        auto top = first;
        auto next = first + 1;
        for (; next < notes.size() && notes[next].startSeconds - notes[first].startSeconds < chordSpreadSeconds; ++next)
            if (notes[next].midiNote > notes[top].midiNote)
                top = next;
        melody.chordsReducedToTopLine = melody.chordsReducedToTopLine || next - first > 1;
        melody.notes.push_back (notes[top]);
        first = next;
    }
    for (std::size_t i = 0; i + 1 < melody.notes.size(); ++i)
    {
        auto& note = melody.notes[i];
        const auto room = melody.notes[i + 1].startSeconds - note.startSeconds;
        note.lengthSeconds = std::min (note.lengthSeconds, room);
    }
    return melody;
}
} // namespace corvane::melody
