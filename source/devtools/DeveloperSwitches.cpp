/*
 * Turns environment variables into typed values. The readers all go through rawText, which gives
 * an unset variable the same empty text as an empty one, so none handles the two apart; fileAt
 * reads no variable and only resolves a path.
 */
#include "devtools/DeveloperSwitches.h"

#include "common/LeadingInteger.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
const char* rawText (const char* name)
{
    const auto* text = std::getenv (name);
    return text != nullptr ? text : "";
}
} // namespace

juce::String DeveloperSwitches::text (const char* name)
{
    return juce::String (juce::CharPointer_UTF8 (rawText (name)));
}

int DeveloperSwitches::integer (const char* name)
{
    return corvane::leadingInteger (rawText (name));
}

bool DeveloperSwitches::flag (const char* name)
{
    // Anything after the whole number is ignored, so "0.5" reads as 0 and leaves a switch off.
    return integer (name) > 0;
}

std::optional<double> DeveloperSwitches::positiveNumber (const char* name)
{
    const auto value = text (name).getDoubleValue();
    // NaN already fails the first test; isfinite is needed to reject infinity.
    if (value > 0.0 && std::isfinite (value))
        return value;
    return std::nullopt;
}

std::optional<int> DeveloperSwitches::choice (const char* name, std::initializer_list<const char*> names)
{
    const auto value = text (name).trim();
    if (value.isEmpty())
        return std::nullopt;

    int index = 0;
    for (const auto* candidate : names)
    {
        if (value.equalsIgnoreCase (candidate))
            return index;
        ++index;
    }
    return unrecognisedChoice;
}

juce::File DeveloperSwitches::fileAt (const juce::String& path)
{
    if (path.isEmpty())
        return {};
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
