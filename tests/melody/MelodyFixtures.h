// Standard MIDI Files and takes of them made at test time: the melodies the tests judge takes
// against, written by the framework's MIDI file writer.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace corvane::testing
{
/** A note as a MIDI file holds it: in beats, on a channel (1..16). */
struct BeatNote
{
    int midiNote = 60;
    double startBeat = 0.0;
    double beats = 1.0;
    int channel = 1;
    int velocity = 100;
};

constexpr int ticksPerBeat = 480;

/** A track of a MIDI file: its notes, and tempo changes as (beat, beats per minute). */
struct MidiTrack
{
    std::vector<BeatNote> notes;
    std::vector<std::pair<double, double>> tempi;
};

inline juce::MemoryBlock midiFileBytes (const std::vector<MidiTrack>& tracks, int type = 1)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    for (const auto& track : tracks)
    {
        juce::MidiMessageSequence sequence;
        for (const auto& [beat, bpm] : track.tempi)
        {
            auto tempo = juce::MidiMessage::tempoMetaEvent (static_cast<int> (std::lround (60.0e6 / bpm)));
            tempo.setTimeStamp (beat * ticksPerBeat);
            sequence.addEvent (tempo);
        }
        for (const auto& note : track.notes)
        {
            sequence.addEvent (
                juce::MidiMessage::noteOn (note.channel, note.midiNote, static_cast<juce::uint8> (note.velocity)),
                note.startBeat * ticksPerBeat);
            sequence.addEvent (juce::MidiMessage::noteOff (note.channel, note.midiNote),
                               (note.startBeat + note.beats) * ticksPerBeat);
        }
        sequence.updateMatchedPairs();
        file.addTrack (sequence);
    }
    juce::MemoryOutputStream out;
    file.writeTo (out, type);
    return out.getMemoryBlock();
}

inline void writeMidiFile (const juce::File& file, const std::vector<MidiTrack>& tracks, int type = 1)
{
    const auto bytes = midiFileBytes (tracks, type);
    file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace corvane::testing
