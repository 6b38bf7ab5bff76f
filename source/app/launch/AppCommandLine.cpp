#include "app/launch/AppCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace corvane::app
{
namespace
{
    constexpr auto description = "Corvane shows how well in tune a voice or an instrument is: it listens to the "
                                 "audio input and draws the pitch against a root note and a scale.";
    constexpr auto fileDescription =
        "a recording of a take (WAV, AIFF, FLAC, Ogg Vorbis or MP3): the app opens its review at start";

    CommandLine printAndExit (std::string standardOutput, std::string standardError, int exitStatus)
    {
        return { false, std::nullopt, std::move (standardOutput), std::move (standardError), exitStatus };
    }

    /** CLI11 writes its messages as sentences of its own; on our one line they follow the
        program's name, so they start in lower case, as every other message does. */
    std::string asClause (std::string message)
    {
        if (! message.empty())
            message.front() = static_cast<char> (std::tolower (static_cast<unsigned char> (message.front())));
        return message;
    }
} // namespace

CommandLine readCommandLine (const std::vector<std::string>& arguments, const std::string& version)
{
    CLI::App app { description, programName };
    std::string file;
    app.add_option ("FILE", file, fileDescription)->type_name ("");
    app.set_version_flag ("--version", std::string (programName) + " " + version);

    // CLI11 takes the arguments from the back.
    auto reversed = arguments;
    std::reverse (reversed.begin(), reversed.end());
    try
    {
        app.parse (reversed);
    }
    catch (const CLI::CallForHelp&)
    {
        return printAndExit (app.help(), {}, 0);
    }
    catch (const CLI::CallForVersion& request)
    {
        return printAndExit (std::string (request.what()) + "\n", {}, 0);
    }
    catch (const CLI::ParseError& error)
    {
        return printAndExit ({},
                             std::string (programName) + ": " + asClause (error.what()) + " (" + programName +
                                 " --help lists what it takes)\n",
                             usageErrorStatus);
    }

    CommandLine commandLine;
    commandLine.startsTheApp = true;
    if (app.count ("FILE") > 0)
        commandLine.file = file;
    return commandLine;
}

std::optional<std::string> fileToOpen (const CommandLine& commandLine)
{
    if (! commandLine.file.has_value())
        return std::nullopt;
    std::error_code noWorkingDirectory;
    const auto absolute = std::filesystem::absolute (*commandLine.file, noWorkingDirectory);
    return noWorkingDirectory ? *commandLine.file : absolute.string();
}

std::string noDisplayMessage (const char* display)
{
    // Whatever DISPLAY holds, the message stays on its one line.
    std::string shown = display != nullptr ? display : "";
    std::replace_if (
        shown.begin(), shown.end(), [] (unsigned char c) { return std::iscntrl (c) != 0; }, '?');

    const auto where = shown.empty() ? std::string ("DISPLAY is not set") : "no X display answers at DISPLAY=" + shown;
    return std::string (programName) + ": cannot open the window: " + where + "\n";
}
} // namespace corvane::app
