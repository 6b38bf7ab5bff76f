#pragma once

#include "processor/PluginSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The checks and the reading of a saved state block: what a restore takes, and what it
    refuses whole because the framework's reader, or a save and restore of its settings, would
    not survive it. [message thread, or whichever thread the host saves and restores on] */
struct StateBlock final
{
    /** Our states hold five elements, two levels deep. A block nested far deeper is damaged or
        hostile, and the framework's XML parser recurses once per level: thousands of levels
        overflow the stack and take the host down with it. A restore refuses blocks with more
        tags that could open an element than this (the one sure bound on how deep the parser
        goes), and trees that would hold more elements once every parameter has its own. */
    static constexpr int mostStateElements = 64;

    /** The tree a state block holds, ready to put in force; an invalid tree for a block that is
        not ours, is damaged in a way the framework's reader would not survive, or would save
        into a block no restore takes once the processor's parameters have their elements. */
    static juce::ValueTree read (const void* data, int sizeInBytes,
                                 const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** A stored whole-number setting, read by the switches' integer rule: its default when
        absent, outside the values it accepts, or not a number. */
    static int restoredSetting (const juce::ValueTree& state, const corvane::settings::IntegerSetting& setting);

    /** Puts a value on a tree to be saved, or takes its attribute off when it is at its default,
        so that a setting back at its default leaves the block as it was before it existed. */
    static void setOrRemove (juce::ValueTree& state, const juce::Identifier& key, bool isDefault,
                             const juce::var& value);

    /** Puts a whole-number setting on a tree to be saved. */
    static void store (juce::ValueTree& state, const corvane::settings::IntegerSetting& setting, int value);

    /** The same for a setting that is saved only away from its default: at its default it is
        taken off the tree (which may hold it from a restore), so the block is as it would be
        without the setting. */
    static void storeUnlessDefault (juce::ValueTree& state, const corvane::settings::IntegerSetting& setting,
                                    int value);
};
