#include "melody/MelodyFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace corvane::melody
{
namespace
{
    constexpr int drumChannel = 10;

    std::optional<std::string> sizeRefusal (std::size_t size)
    {
        if (size <= largestMelodyFileBytes)
            return std::nullopt;
        return "larger than " + std::to_string (largestMelodyFileBytes / (1024 * 1024)) + " MB";
    }

    /** The notes of a sequence, those on one channel or on every channel but the drums'. */
    std::vector<WrittenNote> notesOf (juce::MidiMessageSequence sequence, std::optional<int> channel)
    {
        sequence.updateMatchedPairs();
        std::vector<WrittenNote> notes;
        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto& message = sequence.getEventPointer (i)->message;
            if (! message.isNoteOn())
                continue;
            if (channel ? message.getChannel() != *channel : message.getChannel() == drumChannel)
                continue;
            const auto start = message.getTimeStamp();
            const auto end = sequence.getTimeOfMatchingKeyUp (i);
            notes.push_back ({ message.getNoteNumber(), start, std::max (0.0, end - start) });
        }
        return notes;
    }

    bool hasNotesOn (const juce::MidiMessageSequence& sequence, int channel)
    {
        for (const auto* event : sequence)
            if (event->message.isNoteOn() && event->message.getChannel() == channel)
                return true;
        return false;
    }

    /** The melody of a part of the file, "track" or "channel" number, as its messages name it. */
    std::variant<WrittenMelody, std::string> melodyOf (std::vector<WrittenNote> notes, const char* part, int track)
    {
        const auto name = std::string (part) + " " + std::to_string (track);
        if (notes.size() > mostMelodyNotes)
            return name + " has more than " + std::to_string (mostMelodyNotes) + " notes";
        auto melody = topLineOf (std::move (notes));
        melody.part = name;
        return melody;
    }

    /** A file of one track: its parts are its channels. */
    std::variant<WrittenMelody, std::string> channelMelody (const juce::MidiMessageSequence& sequence,
                                                            std::optional<int> channel)
    {
        if (channel)
        {
            if (*channel < 1 || *channel > 16)
                return "a file of one track has channels 1 to 16, not " + std::to_string (*channel);
            if (*channel == drumChannel && hasNotesOn (sequence, drumChannel))
                return "channel 10 is the drums'";
            auto notes = notesOf (sequence, *channel);
            if (notes.empty())
                return "channel " + std::to_string (*channel) + " has no notes";
            return melodyOf (std::move (notes), "channel", *channel);
        }
        for (int c = 1; c <= 16; ++c)
            if (c != drumChannel && hasNotesOn (sequence, c))
                return melodyOf (notesOf (sequence, c), "channel", c);
        return std::string ("no notes outside channel 10 (the drums')");
    }

    std::variant<WrittenMelody, std::string> trackMelody (const juce::MidiFile& file, std::optional<int> track)
    {
        const auto tracks = file.getNumTracks();
        if (track)
        {
            if (*track < 1 || *track > tracks)
                return "no track " + std::to_string (*track) + " (the file has " + std::to_string (tracks) + ")";
            const auto& sequence = *file.getTrack (*track - 1);
            auto notes = notesOf (sequence, std::nullopt);
            if (notes.empty())
                return hasNotesOn (sequence, drumChannel)
                           ? "track " + std::to_string (*track) + " is a drum track (channel 10)"
                           : "track " + std::to_string (*track) + " has no notes";
            return melodyOf (std::move (notes), "track", *track);
        }
        for (int t = 1; t <= tracks; ++t)
            if (auto notes = notesOf (*file.getTrack (t - 1), std::nullopt); ! notes.empty())
                return melodyOf (std::move (notes), "track", t);
        return std::string ("no notes outside channel 10 (the drums')");
    }
} // namespace

std::variant<WrittenMelody, std::string> readMelody (const void* bytes, std::size_t size, std::optional<int> track)
{
    if (auto refusal = sizeRefusal (size))
        return *refusal;
    juce::MemoryInputStream stream (bytes, size, false);
    juce::MidiFile file;
    int type = -1;
    if (size < 4 || std::memcmp (bytes, "MThd", 4) != 0 || ! file.readFrom (stream, true, &type))
        return std::string ("not a Standard MIDI File");
    if (type != 0 && type != 1)
        return "a MIDI file of type " + std::to_string (type) + "; only types 0 and 1 hold a melody to sing";
    file.convertTimestampTicksToSeconds();
    if (type == 0 && file.getNumTracks() == 1)
        return channelMelody (*file.getTrack (0), track);
    return trackMelody (file, track);
}

std::variant<WrittenMelody, std::string> readMelodyFile (const std::string& path, std::optional<int> track)
{
    std::error_code error;
    const auto size = std::filesystem::file_size (path, error);
    if (error || ! std::filesystem::is_regular_file (path, error))
        return std::string ("cannot be read");
    if (auto refusal = sizeRefusal (size))
        return *refusal;
    std::ifstream in (path, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::string ("cannot be read");
    return readMelody (bytes.data(), bytes.size(), track);
}
} // namespace corvane::melody
