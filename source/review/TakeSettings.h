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
    melody a take is judged against in the app is kept there too, once one is chosen.

    The musical settings with the tuning as it was chosen, kept whole (a Scala file's text and
    name), since that is what the file keeps; the yardstick's tuning is always the chosen
    tuning's pitch classes (chooseYardstick keeps the two together). */
struct TakeSettings : MusicalSettings
{
    std::optional<TuningChoice> chosenTuning; // where yardstick.tuning comes from
    std::string melodyFile = {};              // the melody the take was judged against, relative to the take's folder

    bool operator== (const TakeSettings& other) const noexcept = default;

    /** The musical settings given, with the yardstick as chosen. */
    static TakeSettings of (const MusicalSettings& musical, const YardstickChoice& yardstick);

    /** Replaces the yardstick: its reference pitch, and its tuning both as chosen and as
        measured. */
    void chooseYardstick (const YardstickChoice& choice);

    /** The yardstick as chosen: the reference pitch and the tuning kept whole. */
    YardstickChoice yardstickChoice() const { return { yardstick.a4Hz, chosenTuning }; }

    /** The analysis these settings ask for, with the frequency given. */
    AnalysisSettings analysisSettings (FrequencySource frequency) const;
};

inline constexpr const char* takeSettingsExtension = ".corvane";

/** Where a take's settings are kept: beside it, its name with takeSettingsExtension in place of
    its own extension ("take.wav" keeps them in "take.corvane"). */
std::string takeSettingsPathOf (const std::string& takePath);

/** The file's text: every setting, one a line. */
std::string writeTakeSettings (const TakeSettings& settings);

/** The lines of every setting that changes how the take is measured and named (all but the
    melody): what a review's figures depend on, as text, so that whatever a later setting adds
    is part of it. */
std::string musicalSettingsText (const TakeSettings& settings);

/** The settings a file's text holds; those it lacks or holds malformed at their defaults. */
TakeSettings readTakeSettings (std::string_view text);
} // namespace corvane::review
