/*
 * Runs a table of made-up notes through notesNeedingWork and compares the indices it returns. Each
 * row's figures become events in notesOf, so a case states only what the choice depends on.
 */
#include "review/NotesToPractise.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvane::review;

struct Played
{
    double inTunePercent;
    double medianCents;
    int frames = 20;
};

std::vector<NoteEvent> notesOf (const std::vector<Played>& played)
{
    std::vector<NoteEvent> notes;
    int frame = 0;
    for (const auto& p : played)
    {
        NoteEvent note;
        note.firstFrame = frame;
        // firstFrame has already taken the old value, so the notes lie end to end: 0 to 20, then
        // 20 to 40.
        note.endFrame = frame += 20;
        note.midiNote = 60;
        note.figures.frames = p.frames;
        note.figures.inTunePercent = p.inTunePercent;
        note.figures.medianCents = p.medianCents;
        notes.push_back (note);
    }
    return notes;
}

struct Case
{
    const char* what;
    std::vector<Played> played;
    // Indices into played, ascending.
    std::vector<std::size_t> marked;
};

TEST (NotesToPractise, MarksTheFewNotesLeastInTuneInOrderOfTime)
{
    // Of the five, those at 5, 10 and 20 percent are picked, indices 2, 0 and 4, and listed as 0,
    // 2, 4. In the tie, offsets of 45, 44 and 30 beat 20.
    const Case cases[] = {
        { "no notes", {}, {} },
        { "every note in tune at least half its time", { { 50.0, 30.0 }, { 100.0, 0.0 }, { 75.0, -20.0 } }, {} },
        { "just under half marks, exactly half does not", { { 50.0, 40.0 }, { 49.9, 5.0 } }, { 1 } },
        { "the three least in tune of five, in order of time",
          { { 10.0, 30.0 }, { 40.0, 25.0 }, { 5.0, -40.0 }, { 45.0, 20.0 }, { 20.0, 35.0 } },
          { 0, 2, 4 } },
        { "a tie in tune goes to the note further off, flat or sharp",
          { { 0.0, 20.0 }, { 0.0, -45.0 }, { 0.0, 30.0 }, { 0.0, 44.0 } },
          { 1, 2, 3 } },
        { "a full tie goes to the earlier notes", { { 30.0, 25.0 }, { 30.0, -25.0 }, { 30.0, 25.0 }, { 30.0, 25.0 } },
          { 0, 1, 2 } },
        { "a note without frames that count is never marked", { { 0.0, 0.0, 0 }, { 40.0, 20.0 } }, { 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (notesNeedingWork (notesOf (c.played)), c.marked) << c.what;
}
} // namespace
