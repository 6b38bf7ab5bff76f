/*
 * Runs the root note through a whole processor, block by block. Each scenario gets a new
 * processor, which keeps its root and held notes from one block to the next, so a block's expected
 * root depends on those before it. Requests and steps are stored in the processor's atomics, notes
 * travel in the MIDI buffer, and a silent block then makes the processor apply them in the order
 * request, steps, MIDI.
 */
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace
{
/** One block: what the message thread queued before it, the MIDI in it, and the root the
    processor must have latched after it. */
struct Block
{
    std::vector<int> rootRequests; // stored in order; the last one wins
    std::vector<int> stepClicks;   // each added to the step request
    std::vector<juce::MidiMessage> midi;
    int expectedRoot;
};

struct Scenario
{
    std::string name;
    int startRoot;
    std::vector<Block> blocks;
};

// This helper and the two below take the note or controller number before the channel, the reverse
// of JUCE's own order.
juce::MidiMessage on (int note, int channel = 1, juce::uint8 velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, velocity);
}

juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}

juce::MidiMessage controller (int number, int channel)
{
    return juce::MidiMessage::controllerEvent (channel, number, 0);
}

/** A three-byte message exactly as given, even one no MIDI device may send. */
juce::MidiMessage rawBytes (int status, int data1, int data2)
{
    return juce::MidiMessage (status, data1, data2);
}

void runScenario (const Scenario& scenario)
{
    SCOPED_TRACE (scenario.name);
    auto processor = makeProcessor();
    // The start root goes in as a request like any other, so it must lie within 36 to 78 or the
    // processor ignores it. A failed ASSERT leaves only this function, and the caller goes on with
    // the next scenario.
    processor->rootNoteRequest = scenario.startRoot;
    processSilence (*processor, 16);
    ASSERT_EQ (processor->latchedRootNote.load(), scenario.startRoot);

    int index = 0;
    for (const auto& block : scenario.blocks)
    {
        for (const auto request : block.rootRequests)
            processor->rootNoteRequest = request;
        for (const auto step : block.stepClicks)
            processor->rootStepRequest += step;

        juce::MidiBuffer midi;
        // One sample apart, the messages reach the processor in list order. The block below has 32
        // samples, so a list longer than that would run past its end.
        int position = 0;
        for (const auto& message : block.midi)
            midi.addEvent (message, position++);

        processSilence (*processor, 32, midi);
        EXPECT_EQ (processor->latchedRootNote.load(), block.expectedRoot) << "after block " << index;
        EXPECT_EQ (processor->rootNoteRequest.load(), -1) << "requests are taken by every block";
        // Steps left behind would be applied again: after +3 has moved 60 to 63, the -1 of the
        // next block must give 62, not 65.
        EXPECT_EQ (processor->rootStepRequest.load(), 0);
        ++index;
    }
}
} // namespace

TEST (RootNote, RequestsAndSteps)
{
    // The clamp applies to the sum: 77 plus 5 is 82 and ends at 78. A request outside the range is
    // dropped, not clamped, so 35 leaves the root at 60. MIDI comes last: request 50 and one step
    // make 51, then note 64 replaces it. A released note keeps its root, so a later step goes from
    // 64 to 65.
    const Scenario scenarios[] = {
        { "step up at the top stays", 78, { { {}, { +1 }, {}, 78 }, { {}, { +1, +1 }, {}, 78 } } },
        { "step down at the bottom stays", 36, { { {}, { -1 }, {}, 36 } } },
        { "clicks between blocks accumulate", 60, { { {}, { +1, +1, +1 }, {}, 63 }, { {}, { -1 }, {}, 62 } } },
        { "a large queued step clamps", 60, { { {}, { +40 }, {}, 78 }, { {}, { -100 }, {}, 36 } } },
        { "requests outside the range are ignored",
          60,
          { { { 35 }, {}, {}, 60 }, { { 79 }, {}, {}, 60 }, { { -1 }, {}, {}, 60 }, { { 50 }, {}, {}, 50 } } },
        { "range edges are accepted", 60, { { { 36 }, {}, {}, 36 }, { { 78 }, {}, {}, 78 } } },
        { "the last request before a block wins", 60, { { { 40, 70 }, {}, {}, 70 } } },
        { "a request is applied before the step", 60, { { { 70 }, { +2 }, {}, 72 }, { { 77 }, { +5 }, {}, 78 } } },
        { "a note-on in the same block decides", 60, { { { 50 }, { +1 }, { on (64) }, 64 } } },
        { "a step after the note is released", 60, { { {}, {}, { on (64), off (64) }, 64 }, { {}, { +1 }, {}, 65 } } },
    };
    for (const auto& scenario : scenarios)
        runScenario (scenario);
}

TEST (RootNote, MidiLatchesTheFirstNoteFromSilence)
{
    // In the chord, releasing 64 still leaves 67 held, and 55 latches only once 67 is gone too. A
    // note played twice is held once: a single release of 64 lets 52 latch. Notes, unlike
    // requests, are clamped, so 30 gives 36, and its release must count as well or 100 could not
    // latch in the next block.
    const Scenario scenarios[] = {
        { "later notes of a chord leave the root",
          60,
          { { {}, {}, { on (64) }, 64 },
            { {}, {}, { on (67) }, 64 },
            { {}, {}, { off (64) }, 64 },
            { {}, {}, { off (67) }, 64 },
            { {}, {}, { on (55) }, 55 } } },
        { "first note in the buffer wins", 60, { { {}, {}, { on (62), on (50) }, 62 } } },
        { "velocity zero is a note-off",
          60,
          { { {}, {}, { on (64), on (64, 1, 0) }, 64 }, { {}, {}, { on (57) }, 57 } } },
        { "a held note played again changes nothing",
          60,
          { { {}, {}, { on (64) }, 64 }, { {}, {}, { on (64) }, 64 }, { {}, {}, { off (64), on (52) }, 52 } } },
        { "notes outside the range clamp",
          60,
          { { {}, {}, { on (30), off (30) }, 36 }, { {}, {}, { on (100) }, 78 } } },
        { "the lowest and highest note numbers clamp",
          60,
          { { {}, {}, { on (0), off (0) }, 36 }, { {}, {}, { on (127), off (127) }, 78 } } },
        // A damaged stream can carry a data byte of 128 or more. It names no note: not one to
        // latch or hold, nor one to release (0xc0 must not be read as note 64 by dropping its top bit).
        { "note numbers of 128 and more are no notes",
          60,
          { { {}, {}, { rawBytes (0x90, 0x80, 100), rawBytes (0x91, 0xff, 100) }, 60 },
            { {}, {}, { on (64) }, 64 },
            { {}, {}, { rawBytes (0x80, 0xc0, 0), rawBytes (0x90, 0xc0, 0), on (52) }, 64 },
            { {}, {}, { off (64), off (52), on (50) }, 50 } } },
        { "all notes off re-arms the latch",
          60,
          { { {}, {}, { on (64) }, 64 }, { {}, {}, { controller (123, 7) }, 64 }, { {}, {}, { on (59) }, 59 } } },
        { "all sound off re-arms the latch",
          60,
          { { {}, {}, { on (64), on (67) }, 64 },
            { {}, {}, { controller (120, 16) }, 64 },
            { {}, {}, { on (48) }, 48 } } },
        { "other controllers do not",
          60,
          { { {}, {}, { on (64) }, 64 },
            { {}, {}, { controller (121, 1), controller (64, 1) }, 64 },
            { {}, {}, { on (48) }, 64 } } },
        { "channels are not looked at",
          60,
          { { {}, {}, { on (64, 3) }, 64 }, { {}, {}, { off (64, 9) }, 64 }, { {}, {}, { on (41, 12) }, 41 } } },
        { "other events are ignored",
          60,
          { { {},
              {},
              { juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::programChange (1, 5),
                juce::MidiMessage::aftertouchChange (1, 64, 30) },
              60 } } },
    };
    for (const auto& scenario : scenarios)
        runScenario (scenario);
}

// A block of no samples must still take the request: returning early on a zero length, before the
// root is latched, would leave the old root published.
TEST (RootNote, RootIsPublishedEvenForEmptyBlocks)
{
    auto processor = makeProcessor();
    processor->rootNoteRequest = 45;
    processSilence (*processor, 0);
    EXPECT_EQ (processor->latchedRootNote.load(), 45);
}
