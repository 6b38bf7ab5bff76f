#include "OptionTexts.h"

#include "analysis/HighestNote.h"
#include "review/CsvOutput.h"
#include "theory/NoteNames.h"
#include "theory/Scales.h"
#include "theory/Temperament.h"
#include "theory/Tuning.h"

#include <cmath>

namespace corvane::analyze
{
namespace
{
    template <typename Names>
    std::string commaSeparated (const Names& names)
    {
        std::string list;
        for (const auto* name : names)
            list += std::string (list.empty() ? "" : ", ") + name;
        return list;
    }
} // namespace

std::string noteName (int midiNote)
{
    return midiNoteToName (midiNote, NoteSpelling::sharps);
}

std::string highestNoteRange()
{
    return noteName (highestNoteChoices.first) + ".." + noteName (highestNoteChoices.last);
}

std::string rootRange()
{
    return noteName (lowestRootNote) + ".." + noteName (highestRootNote);
}

std::string hzText (int midiNote)
{
    return review::fixedPoint (440.0 * std::exp2 ((midiNote - 69) / 12.0), 1) + " Hz";
}

std::string millisecondsText (double seconds)
{
    return review::fixedPoint (seconds * 1000.0, 0) + " ms";
}

std::string scaleList()
{
    return commaSeparated (scaleNames);
}

std::string temperamentList()
{
    return commaSeparated (temperamentNames);
}
} // namespace corvane::analyze
