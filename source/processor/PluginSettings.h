#pragma once

#include "analysis/HighestNote.h"
#include "theory/DisplayRange.h"
#include "theory/NoteNames.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"

#include <array>
#include <span>
#include <string_view>

/** Every parameter and saved setting of the plug-in, declared once: the processor builds its
    parameters and its state from these, the editor and the screenshot run find parameters by
    them, and the tests check against them. Pure constants. [any thread] */
namespace corvane::settings
{
/** A host-automatable choice parameter: its ID (also its key in the saved state), the name
    hosts show, its choices in index order, and the index it starts at. */
struct ChoiceParameter
{
    std::string_view id;
    std::string_view name;
    std::span<const char* const> choices;
    int defaultIndex;
};

inline constexpr ChoiceParameter tuningSystem { "tuningSystem", "Tuning System", tuningSystemNames,
                                                static_cast<int> (defaultTuningSystem) };
inline constexpr ChoiceParameter scale { "scale", "Scale", scaleNames, static_cast<int> (defaultScale) };
inline constexpr ChoiceParameter displayRange { "displayRange", "Display Range", displayRangeNames,
                                                static_cast<int> (defaultDisplayRange) };
inline constexpr ChoiceParameter noteSpelling { "noteSpelling", "Note Spelling", noteSpellingNames,
                                                static_cast<int> (defaultNoteSpelling) };

/** In the order the processor declares them. */
inline constexpr std::array<const ChoiceParameter*, 4> allChoiceParameters { &tuningSystem, &scale, &displayRange,
                                                                             &noteSpelling };

/** A whole-number setting saved as an attribute of the state's root: its key, the values a
    restore accepts, and what it falls back to when absent or outside them. */
struct IntegerSetting
{
    std::string_view key;
    int lowest;
    int highest;
    int defaultValue;

    constexpr bool accepts (int value) const noexcept { return value >= lowest && value <= highest; }
};

/** The window's size. The saved integers are the enumerators' values. */
enum class WindowSize : int
{
    normal = 0,
    big = 1,
};

/** The input bus the analysis listens to. The saved integers are the enumerators' values. */
enum class AudioInputSource : int
{
    main = 0,
    sidechain = 1,
};

/** What the editor and the plot show in place of the live analysis, for the screenshot run. */
enum class DisplayOverride : int
{
    none = 0,    // the live records
    history = 1, // the staged history, with the input shown as loud enough
    staged = 2,  // that, and the staged reading's marker and lit row too
};

inline constexpr IntegerSetting latchedRootNote { "latchedRootNote", lowestRootNote, highestRootNote, defaultRootNote };
inline constexpr IntegerSetting windowSize { "windowSize", static_cast<int> (WindowSize::normal),
                                             static_cast<int> (WindowSize::big),
                                             static_cast<int> (WindowSize::normal) };
inline constexpr IntegerSetting audioInputSource { "audioInputSource", static_cast<int> (AudioInputSource::main),
                                                   static_cast<int> (AudioInputSource::sidechain),
                                                   static_cast<int> (AudioInputSource::main) };

/** The highest note the detector listens for, a MIDI note. Saved only when it is not at its
    default, so that the state of an instance that never changed it is the same as before the
    setting existed. */
inline constexpr IntegerSetting highestNote { "highestNote", highestNoteChoices.first, highestNoteChoices.last,
                                              defaultHighestNote };

/** The state document's root element. */
inline constexpr std::string_view stateType = "CorvaneState";

/** Seconds of pitch history the plot shows across its width. */
inline constexpr float historySeconds = 7.25f;
} // namespace corvane::settings
