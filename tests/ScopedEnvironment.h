#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

namespace testing_support
{
/** Sets an environment variable for the life of a scope (unset when value is null). */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};
} // namespace testing_support
