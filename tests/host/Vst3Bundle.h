#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** The VST3 bundle the host tests load: the build's own, unless the environment variable
    CORVANE_VST3_BUNDLE names another (the package check points it at the installed bundle). */
inline juce::String corvaneVst3Bundle()
{
    const auto* fromEnvironment = std::getenv ("CORVANE_VST3_BUNDLE");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? juce::String (fromEnvironment)
                                                                  : juce::String (CORVANE_VST3_BUNDLE);
}
