#pragma once

#include <optional>
#include <string>
#include <vector>

/** The standalone app's command line, read before anything of the window system or the audio
    devices starts: `--help` and `--version` answer at once, a usage error stops the app
    before it opens a window, and a file name is taken as the one optional argument. Pure,
    without the framework. [any thread] */
namespace corvane::app
{
/** The program's name as the help text and the messages give it: the name it is installed
    under. */
inline constexpr const char* programName = "corvane";

/** The exit status of a command line the app does not understand. */
inline constexpr int usageErrorStatus = 2;

/** The exit status when there is no display to open the window on. */
inline constexpr int noDisplayStatus = 1;

/** What the command line asks for. When the app does not start, it prints standardOutput and
    standardError as they are and exits with exitStatus. */
struct CommandLine
{
    bool startsTheApp = false;
    std::optional<std::string> file;
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0;
};

/** Reads the arguments after the program's name. */
CommandLine readCommandLine (const std::vector<std::string>& arguments, const std::string& version);

/** The file the command line names, by its absolute path (a relative one is taken from the
    working directory): what the app opens, and what a second app hands to the first, whose
    working directory may be another. Nothing when no file is named. */
std::optional<std::string> fileToOpen (const CommandLine& commandLine);

/** The one line (with its line break) that says the app cannot open its window because no
    display answers; `display` is the value of DISPLAY, nullptr when it is not set. */
std::string noDisplayMessage (const char* display);
} // namespace corvane::app
