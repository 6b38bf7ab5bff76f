#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::melody
{
/** A note of a written melody: its sounding (concert) pitch as a MIDI note, and where it lies
    in the melody's own time, from the file's tempo map. */
struct WrittenNote
{
    int midiNote = 0;
    double startSeconds = 0.0;
    double lengthSeconds = 0.0;

    bool operator== (const WrittenNote& other) const noexcept = default;
};

/** One line of notes to sing, in order of time, none overlapping the next; the part of the
    file it was taken from; whether chords were met and their top notes kept. */
struct WrittenMelody
{
    std::vector<WrittenNote> notes;
    std::string part; // "track 2", or in a file of one track "channel 1"
    bool chordsReducedToTopLine = false;
};

/** The most notes a melody may hold, and the largest file one is read from: a melody is a
    line to sing, and a file far larger than any such line is refused before it is read. */
inline constexpr std::size_t mostMelodyNotes = 10000;
inline constexpr std::size_t largestMelodyFileBytes = 4 * 1024 * 1024;

/** Notes that start within this many seconds of one another sound together: a chord. */
inline constexpr double chordSpreadSeconds = 0.03;

/** The line a singer reads from notes as a file holds them (in any order, chords and
    overlapping notes among them): of the notes that sound together, the top one; a note held
    into the next is cut where the next begins. */
WrittenMelody topLineOf (std::vector<WrittenNote> notes);
} // namespace corvane::melody
