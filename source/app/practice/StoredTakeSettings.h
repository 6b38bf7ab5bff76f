#pragma once

#include "review/TakeSettings.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane::app
{
/** Which settings a take is stored with and reviewed with: the one place where they are chosen
    for a file, by the review in the window, the takes list and the review at start. A take
    recorded here keeps the settings it was sung to in a file beside it (review::TakeSettings);
    any other file is reviewed with the settings in force in the app (root, scale, tuning
    system, the yardstick, the naming of notes and the highest note). Plain functions of a file
    and the settings in force, which the caller asks the processor for. [message thread] */

/** The file beside a take that keeps its settings: the take's name with takeSettingsExtension. */
juce::File settingsFileOf (const juce::File& take);

/** The settings a take is reviewed with: those it keeps beside it, or, for a file that keeps
    none, those in force. */
review::TakeSettings reviewSettingsFor (const juce::File& take, const review::TakeSettings& inForce);

/** The melody a take was last judged against, kept beside it relative to its folder. */
std::optional<juce::File> melodyKeptWith (const juce::File& take);

/** Writes the settings into the file beside the take; false when it cannot be written. */
bool keepWithTake (const juce::File& take, const review::TakeSettings& settings);
} // namespace corvane::app
