#pragma once

#include "theory/NoteNames.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::analyze
{
/** What the command line asks for. */
struct Options
{
    std::string inputPath;
    int rootNote = defaultRootNote;
    Scale scale = Scale::major;
    TuningSystem tuning = TuningSystem::equalTemperament;
    NoteSpelling spelling = NoteSpelling::flats;
    bool raw = false;
    bool help = false;
};

/** The outcome of reading the arguments: options, or a one-line error. */
struct ParseResult
{
    std::optional<Options> options;
    std::string error;
};

/** Reads the arguments after the program name. */
ParseResult parseArguments (const std::vector<std::string>& arguments);

/** A root note from a MIDI number ("60") or a name with an octave ("C4", "F#3", "Bb2",
    "C-1"), clamped to the range the plug-in allows; nothing when the text is not a note. */
std::optional<int> parseRootNote (const std::string& text);

/** The scale whose choice label matches, ignoring case. */
std::optional<Scale> parseScale (const std::string& text);

/** The usage text printed by --help. */
std::string usage();
} // namespace corvane::analyze
