#pragma once

#include "processor/YardstickSettings.h"

#include <juce_data_structures/juce_data_structures.h>

/** The yardstick in the saved state: attributes of the state's root, each written only when it
    is not at its default, so that a state at the defaults is the same, byte for byte, as one
    saved before these settings existed, and a setting brought back to its default leaves
    nothing behind. A Scala tuning's whole text is kept, so that a project never depends on the
    file. A restore takes each attribute on its own: one that is out of range or malformed
    leaves its setting at the default, and the rest restores. [message thread, or whichever
    thread the host saves and restores on] */
namespace YardstickState
{
/** The attributes' keys: those a take's settings file keeps the yardstick under too. */
inline constexpr const char* referencePitchKey = corvane::storedYardstickKeys::referencePitch;
inline constexpr const char* temperamentKey = corvane::storedYardstickKeys::temperament;
inline constexpr const char* scalaFileKey = corvane::storedYardstickKeys::scalaFile;
inline constexpr const char* scalaFileNameKey = corvane::storedYardstickKeys::scalaFileName;
inline constexpr const char* tuningAnchorKey = corvane::storedYardstickKeys::tuningAnchor;
inline constexpr const char* transpositionKey = corvane::storedYardstickKeys::transposition;
inline constexpr const char* spellForKeyKey = corvane::storedYardstickKeys::spellForKey;

/** Puts the settings on a tree to be saved, and takes off the attributes of those at their
    defaults. */
void store (juce::ValueTree& state, const corvane::YardstickSettings& settings);

/** Puts the settings a restored tree holds in force; those it lacks or holds malformed go back
    to their defaults. */
void restore (const juce::ValueTree& state, corvane::YardstickSettings& settings);
} // namespace YardstickState
