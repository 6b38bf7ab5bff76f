#include "app/launch/AppCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using corvane::app::readCommandLine;

namespace
{
constexpr auto version = "7.8.9";

long lineCount (const std::string& text)
{
    return std::count (text.begin(), text.end(), '\n');
}

std::string joined (const std::vector<std::string>& arguments)
{
    std::string text;
    for (const auto& argument : arguments)
        text += "[" + argument + "]";
    return text;
}
} // namespace

TEST (AppCommandLine, StartsTheAppWithNoArgumentOrOneFile)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        { {}, std::nullopt },
        { { "take.wav" }, "take.wav" },
        { { "/home/me/Takes/first take.flac" }, "/home/me/Takes/first take.flac" },
        { { "-" }, "-" },
        { { "--", "--help" }, "--help" }, // after "--", a file that happens to look like an option
        { { "--", "-x.wav" }, "-x.wav" },
    };
    for (const auto& c : cases)
    {
        const auto commandLine = readCommandLine (c.arguments, version);
        EXPECT_TRUE (commandLine.startsTheApp) << joined (c.arguments);
        EXPECT_EQ (commandLine.file, c.file) << joined (c.arguments);
        EXPECT_EQ (commandLine.standardOutput, "") << joined (c.arguments);
        EXPECT_EQ (commandLine.standardError, "") << joined (c.arguments);
    }
}

TEST (AppCommandLine, TheFileToOpenIsNamedByItsAbsolutePath)
{
    // A second app hands its file to the first, whose working directory may be another.
    const auto here = std::filesystem::current_path();
    struct Case
    {
        std::vector<std::string> arguments;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        { {}, std::nullopt },
        { { "take.wav" }, (here / "take.wav").string() },
        { { "Takes/first take.flac" }, (here / "Takes/first take.flac").string() },
        { { "/home/me/take.wav" }, "/home/me/take.wav" },
        { { "--", "-x.wav" }, (here / "-x.wav").string() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::app::fileToOpen (readCommandLine (c.arguments, version)), c.file) << joined (c.arguments);
}

TEST (AppCommandLine, HelpAndVersionAnswerOnStandardOutputAndExitAtOnce)
{
    const std::vector<std::string> helpRequests[] = {
        { "--help" }, { "-h" }, { "take.wav", "--help" }, { "--help", "take.wav" }, { "--help", "--no-such-option" },
    };
    for (const auto& arguments : helpRequests)
    {
        const auto help = readCommandLine (arguments, version);
        EXPECT_FALSE (help.startsTheApp) << joined (arguments);
        EXPECT_EQ (help.exitStatus, 0) << joined (arguments);
        EXPECT_EQ (help.standardError, "") << joined (arguments);
        // The program, its one optional argument and every option it takes.
        for (const auto* expected : { "Usage: corvane [OPTIONS] [FILE]", "FILE", "-h,--help", "--version" })
            EXPECT_NE (help.standardOutput.find (expected), std::string::npos) << expected << " in\n"
                                                                               << help.standardOutput;
    }

    for (const auto& arguments : { std::vector<std::string> { "--version" }, { "take.wav", "--version" } })
    {
        const auto answer = readCommandLine (arguments, version);
        EXPECT_FALSE (answer.startsTheApp) << joined (arguments);
        EXPECT_EQ (answer.exitStatus, 0) << joined (arguments);
        EXPECT_EQ (answer.standardOutput, "corvane 7.8.9\n") << joined (arguments);
        EXPECT_EQ (answer.standardError, "") << joined (arguments);
    }
}

TEST (AppCommandLine, RefusesWhatItDoesNotKnowWithStatusTwoOnOneLine)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* named; // the argument the message points at
    };
    const Case cases[] = {
        { { "--frobnicate" }, "--frobnicate" },
        { { "-x" }, "-x" },
        { { "take.wav", "--verbose" }, "--verbose" },
        { { "--Help" }, "--Help" },
        { { "-v" }, "-v" },
        { { "one.wav", "two.wav" }, "two.wav" },
    };
    for (const auto& c : cases)
    {
        const auto refused = readCommandLine (c.arguments, version);
        EXPECT_FALSE (refused.startsTheApp) << joined (c.arguments);
        EXPECT_EQ (refused.exitStatus, 2) << joined (c.arguments);
        EXPECT_EQ (refused.standardOutput, "") << joined (c.arguments);
        EXPECT_EQ (lineCount (refused.standardError), 1) << refused.standardError;
        EXPECT_EQ (refused.standardError.rfind ("corvane: ", 0), 0u) << refused.standardError;
        EXPECT_NE (refused.standardError.find (c.named), std::string::npos) << refused.standardError;
        EXPECT_NE (refused.standardError.find ("corvane --help"), std::string::npos) << refused.standardError;
    }
}

TEST (AppCommandLine, NoDisplayIsOneLineNamingTheDisplay)
{
    struct Case
    {
        const char* display;
        const char* mentions;
    };
    const Case cases[] = {
        { nullptr, "DISPLAY is not set" },
        { "", "DISPLAY is not set" },
        { ":173", "DISPLAY=:173" },
        { "remote:0\nsecond line", "DISPLAY=remote:0?second line" },
    };
    for (const auto& c : cases)
    {
        const auto message = corvane::app::noDisplayMessage (c.display);
        EXPECT_EQ (lineCount (message), 1) << message;
        EXPECT_EQ (message.back(), '\n') << message;
        EXPECT_EQ (message.rfind ("corvane: cannot open the window: ", 0), 0u) << message;
        EXPECT_NE (message.find (c.mentions), std::string::npos) << message;
    }
}
