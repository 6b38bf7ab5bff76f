#pragma once

#include "theory/Temperament.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane
{
/** What reading a Scala tuning file (.scl) gave: the tuning and its description, or a message
    that says what is wrong and, where it lies on a line, which one. */
struct ScalaReading
{
    std::optional<TwelveToneTuning> tuning;
    std::string description;
    std::string error;
};

/** The largest file read: a 12-note tuning with generous comments is a few kilobytes. */
inline constexpr size_t largestScalaFileBytes = 64 * 1024;

/** Reads a Scala tuning file of 12 notes. The public format: lines starting with '!' are
    comments; the first other line is the description (may be empty), the next the number of
    notes, then one pitch a line: with a dot it is in cents, otherwise a ratio ("3/2", or a
    whole number over 1); text after the number is a comment. The last pitch is the period,
    which must be 2/1 (1200 cents); the others must lie from 0 (a unison with the first, 1/1 or
    0.0, which the format allows as any other pitch) up to below the period, in any order.
    Anything else is refused with its message; nothing is partly read. */
ScalaReading readScalaFile (std::string_view text);

/** A Scala file's whole text as read from its path (a file, a named pipe or any other
    stream, read once), or the message saying why there is none: no such file, a folder, a
    file that cannot be read or is too large. The format's 8-bit text (Latin-1) comes back as
    UTF-8, so that it can be kept in a saved state and read back unchanged; UTF-8 stays as it
    is. Every message about a Scala file, from wherever it was chosen, comes from here or from
    readScalaFile. [any thread] */
struct ScalaFileText
{
    std::optional<std::string> text;
    std::string error;
};
ScalaFileText loadScalaFile (const std::filesystem::path& path);

/** A tuning written as a Scala file that reads back to exactly the same tuning. */
std::string writeScalaFile (const TwelveToneTuning& tuning, std::string_view description);
} // namespace corvane
