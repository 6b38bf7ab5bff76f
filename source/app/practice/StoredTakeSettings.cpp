#include "app/practice/StoredTakeSettings.h"

namespace corvane::app
{
juce::File settingsFileOf (const juce::File& take)
{
    return juce::File (
        juce::String::fromUTF8 (review::takeSettingsPathOf (take.getFullPathName().toStdString()).c_str()));
}

review::TakeSettings reviewSettingsFor (const juce::File& take, const review::TakeSettings& inForce)
{
    // A take recorded here keeps the settings it was sung to; any other file is reviewed with
    // those in force now.
    const auto stored = settingsFileOf (take);
    return stored.existsAsFile() ? review::readTakeSettings (stored.loadFileAsString().toStdString()) : inForce;
}

std::optional<juce::File> melodyKeptWith (const juce::File& take)
{
    const auto stored = settingsFileOf (take);
    if (! stored.existsAsFile())
        return std::nullopt;
    const auto kept = review::readTakeSettings (stored.loadFileAsString().toStdString()).melodyFile;
    if (kept.empty())
        return std::nullopt;
    return take.getParentDirectory().getChildFile (juce::String::fromUTF8 (kept.c_str()));
}

bool keepWithTake (const juce::File& take, const review::TakeSettings& settings)
{
    return settingsFileOf (take).replaceWithText (review::writeTakeSettings (settings));
}
} // namespace corvane::app
