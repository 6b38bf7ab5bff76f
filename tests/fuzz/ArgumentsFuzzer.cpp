// Any command line for corvane-analyze: the bytes split at NUL into arguments. Parsing must
// give options or a one-line error, never both, never neither, and the options must be ones
// the analysis can run with.
#include "AnalyzeOptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

std::vector<std::string> splitAtNul (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments (1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back (static_cast<char> (data[i]));
    }
    return arguments;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto arguments = splitAtNul (data, size);
    const auto result = corvane::analyze::parseArguments (arguments);

    require (result.options.has_value() != ! result.error.empty());
    if (! result.options.has_value())
    {
        require (result.error.find ('\n') == std::string::npos && result.error.find ('\r') == std::string::npos);
        return 0;
    }

    require (result.options->rootNote >= 36 && result.options->rootNote <= 78);
    require (corvane::highestNoteChoices.contains (result.options->highestNote));

    // A root given as text must read the same when given again.
    for (const auto& argument : arguments)
        if (const auto root = corvane::analyze::parseRootNote (argument))
            require (*root >= 36 && *root <= 78 && corvane::analyze::parseRootNote (std::to_string (*root)) == root);
    return 0;
}
