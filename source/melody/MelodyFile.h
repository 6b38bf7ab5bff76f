#pragma once

#include "melody/WrittenMelody.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

namespace corvane::melody
{
/** Reads the melody of a Standard MIDI File (type 0 or 1), in the file's tempo map: the notes
    of one track, numbered from 1 (by default the first with notes outside channel 10, the
    drums'); in a file of one track, whose parts lie on channels, the notes of one channel (by
    default the lowest with notes, channel 10 aside). Chords keep their top note. Note numbers
    are sounding pitches. Where no melody can be read, the reason in a few words, to follow the
    file's name and a colon: not MIDI, no such track, a track without notes, a drum track, too
    many notes, too large a file. */
std::variant<WrittenMelody, std::string> readMelody (const void* bytes, std::size_t size,
                                                     std::optional<int> track = std::nullopt);

/** The same from a file, whose size is checked before it is read. */
std::variant<WrittenMelody, std::string> readMelodyFile (const std::string& path,
                                                         std::optional<int> track = std::nullopt);
} // namespace corvane::melody
