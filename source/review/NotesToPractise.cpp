/*
 * Picks candidates by in-tune share, ranks the worst to the front and hands their indices back in
 * time order.
 */
#include "review/NotesToPractise.h"

#include <algorithm>
#include <cmath>

namespace corvane::review
{
std::vector<std::size_t> notesNeedingWork (const std::vector<NoteEvent>& notes)
{
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].figures.frames > 0 && notes[i].figures.inTunePercent < markedBelowInTunePercent)
            candidates.push_back (i);

    const auto needsMoreWork = [&notes] (std::size_t a, std::size_t b)
    {
        const auto& fa = notes[a].figures;
        const auto& fb = notes[b].figures;
        if (fa.inTunePercent != fb.inTunePercent)
            return fa.inTunePercent < fb.inTunePercent;
        const auto offA = std::abs (fa.medianCents), offB = std::abs (fb.medianCents);
        if (offA != offB)
            return offA > offB;
        // The index settles full ties, so equal notes rank the same way every run although
        // partial_sort is not stable.
        return a < b;
    };
    const auto marked = std::min (candidates.size(), notesMarkedAtMost);
    std::partial_sort (candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t> (marked),
                       candidates.end(), needsMoreWork);
    candidates.resize (marked);
    // Ranking is finished once the list is cut; sorting by index restores time order, so ranks 7,
    // 2, 5 return as 2, 5, 7.
    std::sort (candidates.begin(), candidates.end());
    return candidates;
}
} // namespace corvane::review
