// Reading a melody from Standard MIDI Files written here: the tempo map, which part is the
// melody, chords, and every file that holds none.
#include "melody/MelodyFile.h"
#include "melody/MelodyFixtures.h"

#include <gtest/gtest.h>

#include <variant>

using namespace corvane;
using namespace corvane::melody;
using namespace corvane::testing;

namespace
{
std::variant<WrittenMelody, std::string> read (const juce::MemoryBlock& bytes, std::optional<int> track = std::nullopt)
{
    return readMelody (bytes.getData(), bytes.getSize(), track);
}

WrittenMelody melodyOf (const juce::MemoryBlock& bytes, std::optional<int> track = std::nullopt)
{
    auto result = read (bytes, track);
    if (auto* why = std::get_if<std::string> (&result))
        ADD_FAILURE() << *why;
    return std::holds_alternative<WrittenMelody> (result) ? std::get<WrittenMelody> (result) : WrittenMelody {};
}

std::string refusal (const juce::MemoryBlock& bytes, std::optional<int> track = std::nullopt)
{
    auto result = read (bytes, track);
    return std::holds_alternative<std::string> (result) ? std::get<std::string> (result) : "read";
}

const MidiTrack conductor { {}, { { 0.0, 120.0 }, { 4.0, 60.0 } } };
const MidiTrack drums { { { 36, 0.0, 0.5, 10 }, { 38, 1.0, 0.5, 10 } }, {} };
const MidiTrack tune { { { 67, 0.0, 1.0 }, { 69, 1.0, 1.0 }, { 71, 3.0, 2.0 }, { 72, 5.0, 1.0 } }, {} };
} // namespace

// At 120 beats a minute for four beats, then 60: beat 5 lies at 2 s + 1 s.
TEST (MelodyFile, NotesLieInTheFilesTempoMapOnTheFirstTrackWithNotesOutsideTheDrums)
{
    const auto melody = melodyOf (midiFileBytes ({ conductor, drums, tune }));
    EXPECT_EQ (melody.part, "track 3");
    ASSERT_EQ (melody.notes.size(), 4u);
    const double starts[] = { 0.0, 0.5, 1.5, 3.0 };
    const double lengths[] = { 0.5, 0.5, 1.5, 1.0 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (melody.notes[i].midiNote, tune.notes[i].midiNote);
        EXPECT_NEAR (melody.notes[i].startSeconds, starts[i], 1e-6);
        EXPECT_NEAR (melody.notes[i].lengthSeconds, lengths[i], 1e-6);
    }
    EXPECT_FALSE (melody.chordsReducedToTopLine);

    // Asked for by number, the second melodic track; a chord in it keeps its top note.
    auto second = tune;
    second.notes.push_back ({ 64, 1.0, 1.0 });
    const auto chosen = melodyOf (midiFileBytes ({ conductor, tune, second }), 3);
    EXPECT_EQ (chosen.part, "track 3");
    EXPECT_TRUE (chosen.chordsReducedToTopLine);
    ASSERT_EQ (chosen.notes.size(), 4u);
    EXPECT_EQ (chosen.notes[1].midiNote, 69);
}

// A file of one track holds its parts on channels: the lowest one with notes but the drums'.
TEST (MelodyFile, AFileOfOneTrackChoosesAChannel)
{
    MidiTrack all { { { 36, 0.0, 0.5, 10 }, { 62, 0.0, 1.0, 4 }, { 74, 0.0, 1.0, 2 }, { 76, 1.0, 1.0, 2 } },
                    { { 0.0, 60.0 } } };
    const auto bytes = midiFileBytes ({ all }, 0);
    const auto byDefault = melodyOf (bytes);
    EXPECT_EQ (byDefault.part, "channel 2");
    ASSERT_EQ (byDefault.notes.size(), 2u);
    EXPECT_EQ (byDefault.notes[0].midiNote, 74);
    EXPECT_NEAR (byDefault.notes[1].startSeconds, 1.0, 1e-6);

    const auto fourth = melodyOf (bytes, 4);
    ASSERT_EQ (fourth.notes.size(), 1u);
    EXPECT_EQ (fourth.notes[0].midiNote, 62);
    EXPECT_EQ (refusal (bytes, 10), "channel 10 is the drums'");
    EXPECT_EQ (refusal (bytes, 5), "channel 5 has no notes");
}

TEST (MelodyFile, FilesWithoutAMelodyAreRefusedWithTheirReason)
{
    MidiTrack tooMany;
    for (std::size_t i = 0; i <= mostMelodyNotes; ++i)
        tooMany.notes.push_back ({ 60 + static_cast<int> (i % 12), 0.25 * static_cast<double> (i), 0.25 });
    juce::MemoryBlock text ("this is not a MIDI file", 23);
    juce::MemoryBlock huge (largestMelodyFileBytes + 1, true);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::optional<int> track;
        std::string reason;
    };
    const Case cases[] = {
        { "text", text, std::nullopt, "not a Standard MIDI File" },
        { "a cut-off header", juce::MemoryBlock ("MThd\0\0", 6), std::nullopt, "not a Standard MIDI File" },
        { "larger than 4 MB", huge, std::nullopt, "larger than 4 MB" },
        { "drums only", midiFileBytes ({ conductor, drums }), std::nullopt,
          "no notes outside channel 10 (the drums')" },
        { "a drum track asked for", midiFileBytes ({ conductor, drums, tune }), 2,
          "track 2 is a drum track (channel 10)" },
        { "an empty track asked for", midiFileBytes ({ conductor, tune }), 1, "track 1 has no notes" },
        { "a track the file lacks", midiFileBytes ({ conductor, tune }), 3, "no track 3 (the file has 2)" },
        { "more notes than a melody holds", midiFileBytes ({ tooMany }), std::nullopt,
          "track 1 has more than 10000 notes" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (refusal (c.bytes, c.track), c.reason) << c.name;

    EXPECT_EQ (std::get<std::string> (readMelodyFile ("/nonexistent/melody.mid")), "cannot be read");
}
