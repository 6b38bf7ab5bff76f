#pragma once

#include "theory/NoteNaming.h"
#include "analysis/HighestNote.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"
#include "theory/Yardstick.h"

#include <string>

namespace corvane::review
{
/** Which frequency a take's review reports for each frame. */
enum class FrequencySource
{
    smoothed, // the plug-in's reading: lags note changes and hides vibrato
    detector  // the detector's own result: sharper at note changes, shows vibrato
};

/** How a take is analysed and named: the same choices the plug-in's controls make, so that a
    review (in the offline tool or in the app) reads a take as the plug-in showed it. */
struct AnalysisSettings
{
    int rootNote = defaultRootNote;
    Scale scale = Scale::major;
    TuningSystem tuning = TuningSystem::equalTemperament;
    Yardstick yardstick;     // what the steps are measured against
    std::string tuningName;  // how the yardstick's tuning is shown, when it has one
    NoteNaming naming;
    FrequencySource frequency = FrequencySource::smoothed;
    int highestNote = defaultHighestNote; // the highest note the detector listens for
};
} // namespace corvane::review
