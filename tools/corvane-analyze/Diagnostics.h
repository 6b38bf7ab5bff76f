#pragma once

#include <string>
#include <string_view>

namespace corvane::analyze
{
/** How a message names what the user gave the tool (an argument, a path): between single
    quotes, with control characters (a newline pasted into a shell, say) written as escapes, so
    that every message stays on one line. The one quoting rule of the tool's messages. */
std::string quote (std::string_view text);

/** One line for standard error, and whether it makes the run fail. */
struct Diagnostic
{
    std::string text;
    bool failure = false;

    static Diagnostic error (std::string text) { return { std::move (text), true }; }
    static Diagnostic warning (std::string text) { return { "warning: " + std::move (text), false }; }
    /** A line that reports an adjustment without making the run fail. */
    static Diagnostic note (std::string text) { return { std::move (text), false }; }
};

/** Writes the diagnostic's line on standard error, after the program's name. */
void report (const Diagnostic& diagnostic);
} // namespace corvane::analyze
