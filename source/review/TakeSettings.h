#pragma once

#include "review/AnalysisSettings.h"
#include "theory/YardstickChoice.h"

#include <string>
#include <string_view>

namespace corvane::review
{
/** The settings in force when a take was recorded, kept in a small text file beside it (the
    take's name with takeSettingsExtension), so that its review measures the take as it was
    shown while it was sung. Lines of key=value, with the same keys and value forms as the
    plug-in's saved state; a line that does not read leaves its setting at the default. The
    melody a take is judged against in the app is kept there too, once one is chosen. */
struct TakeSettings
{
    int rootNote = defaultRootNote;
    Scale scale = Scale::major;
    TuningSystem tuningSystem = TuningSystem::equalTemperament;
    NoteSpelling spelling = NoteSpelling::flats;
    YardstickChoice yardstick;
    int transposition = 0;
    bool spellForKey = false;
    int highestNote = defaultHighestNote; // the highest note the detector listened for
    std::string melodyFile = {};          // the melody the take was judged against, relative to the take's folder

    bool operator== (const TakeSettings& other) const noexcept = default;

    /** The analysis these settings ask for, with the frequency given. */
    AnalysisSettings analysisSettings (FrequencySource frequency) const;
};

inline constexpr const char* takeSettingsExtension = ".corvane";

/** Where a take's settings are kept: beside it, its name with takeSettingsExtension in place of
    its own extension ("take.wav" keeps them in "take.corvane"). */
std::string takeSettingsPathOf (const std::string& takePath);

/** The file's text: every setting, one a line. */
std::string writeTakeSettings (const TakeSettings& settings);

/** The settings a file's text holds; those it lacks or holds malformed at their defaults. */
TakeSettings readTakeSettings (std::string_view text);
} // namespace corvane::review
