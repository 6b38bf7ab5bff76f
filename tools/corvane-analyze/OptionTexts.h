#pragma once

#include <string>

namespace corvane::analyze
{
/** How the tool names notes, ranges and choices in --help and in its messages alike, so that an
    error names a value exactly as the usage text offers it. */

/** A note as the tool's messages and --help name it: with sharps, as in C#4. */
std::string noteName (int midiNote);

/** The notes --highest takes ("C6..C8"). */
std::string highestNoteRange();

/** The roots the plug-in allows ("C2..F#5"). */
std::string rootRange();

/** A note's pitch in concert pitch ("1046.5 Hz"). */
std::string hzText (int midiNote);

/** A length in whole milliseconds ("30 ms"). */
std::string millisecondsText (double seconds);

/** Every scale's name, comma separated. */
std::string scaleList();

/** Every built-in temperament's name, comma separated. */
std::string temperamentList();
} // namespace corvane::analyze
