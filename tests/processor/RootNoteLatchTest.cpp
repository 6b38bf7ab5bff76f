/*
 * Checks the root latch on its own, with no processor or audio around it. The request and MIDI
 * tables give each row a new latch and compare the root it ends on. A new latch starts at the
 * default root with no note held, so a row that is ignored expects that default. The choice of
 * root to save is a static function and needs no latch.
 */
#include "processor/RootNoteLatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using corvane::RootNoteLatch;

namespace
{
struct Event
{
    std::uint8_t status, data1, data2;
    // A smaller value stands for a message cut short; more than 3 would run past the array that
    // apply builds.
    int length = 3;
};

Event on (int note, std::uint8_t velocity = 100)
{
    return { 0x90, static_cast<std::uint8_t> (note), velocity };
}

Event off (int note)
{
    return { 0x80, static_cast<std::uint8_t> (note), 0 };
}

void apply (RootNoteLatch& latch, const Event& event)
{
    const std::uint8_t bytes[] = { event.status, event.data1, event.data2 };
    latch.applyMidiEvent (bytes, event.length);
}
} // namespace

TEST (RootNoteLatch, SavesAPendingRootOnlyWithinTheRootRangeBothEndsIncluded)
{
    struct Case
    {
        int pending, latched, saved;
    };
    // Pending and latched differ in every row, so the result shows which was picked. In the last
    // row the pending root equals the default and must still win.
    const Case cases[] = {
        { -1, 52, 52 },                                             // nothing pending
        { corvane::lowestRootNote, 52, corvane::lowestRootNote },   // C2
        { corvane::highestRootNote, 52, corvane::highestRootNote }, // F#5
        { corvane::lowestRootNote - 1, 52, 52 },                    // just below
        { corvane::highestRootNote + 1, 52, 52 },                   // just above
        { corvane::defaultRootNote, corvane::highestRootNote, corvane::defaultRootNote },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RootNoteLatch::rootToSave (c.pending, c.latched), c.saved) << "pending " << c.pending;
}

TEST (RootNoteLatch, RequestsComeInForceThenStepsClampedAtEitherEnd)
{
    struct Case
    {
        std::string name;
        int request, steps, root;
    };
    // A request of 40 with 2 steps gives 42; stepping first would end on 40. INT_MAX is added to a
    // positive root, so the sum does not fit an int.
    const std::vector<Case> cases {
        { "nothing", -1, 0, corvane::defaultRootNote },
        { "a request", 40, 0, 40 },
        { "a request, then a step from it", 40, 2, 42 },
        { "a request below the range is ignored", 35, 0, corvane::defaultRootNote },
        { "a request above the range is ignored", 79, 0, corvane::defaultRootNote },
        { "steps stop at the top", -1, INT_MAX, corvane::highestRootNote },
        { "steps stop at the bottom", -1, INT_MIN, corvane::lowestRootNote },
    };
    for (const auto& c : cases)
    {
        RootNoteLatch latch;
        latch.applyRequests (c.request, c.steps);
        EXPECT_EQ (latch.root(), c.root) << c.name;
    }
}

TEST (RootNoteLatch, TheFirstNoteFromSilenceLatchesAndHeldNotesDoNot)
{
    struct Case
    {
        std::string name;
        std::vector<Event> events;
        int root;
    };
    // A root of 67 proves that 64 was released first. The all-notes-off message is on channel 4
    // (0xb3) and the notes on channel 1, so the release must not depend on the channel.
    const std::vector<Case> cases {
        { "one note", { on (64) }, 64 },
        { "a second note while the first is held", { on (64), on (67) }, 64 },
        { "a new note after release", { on (64), off (64), on (67) }, 67 },
        { "velocity 0 releases", { on (64), on (64, 0), on (67) }, 67 },
        { "all notes off releases", { on (64), { 0xb3, 123, 0 }, on (67) }, 67 },
        { "all sound off releases", { on (64), { 0xb0, 120, 0 }, on (67) }, 67 },
        { "another controller does not", { on (64), { 0xb0, 7, 0 }, on (67) }, 64 },
        { "below the range clamps up", { on (20) }, corvane::lowestRootNote },
        { "above the range clamps down", { on (100) }, corvane::highestRootNote },
        { "a short message is ignored", { { 0x90, 64, 100, 2 } }, corvane::defaultRootNote },
        { "a note number above 127 is ignored", { { 0x90, 200, 100 } }, corvane::defaultRootNote },
    };
    for (const auto& c : cases)
    {
        RootNoteLatch latch;
        for (const auto& event : c.events)
            apply (latch, event);
        EXPECT_EQ (latch.root(), c.root) << c.name;
    }
}
