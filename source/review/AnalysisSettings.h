#pragma once

#include "analysis/HighestNote.h"
#include "theory/NoteNaming.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"
#include "theory/Yardstick.h"

#include <string>

namespace corvane::review
{
/** Which pitch track a take's review reports: one of the plug-in's own per frame, or the
    review's track of fine steps. */
enum class FrequencySource
{
    smoothed,   // the plug-in's reading: lags note changes and hides vibrato
    detector,   // the plug-in detector's own result: sharper at note changes, shows vibrato
    reviewTrack // the review's own track: steps of about 10 ms, octave errors and glitches removed
};

/** How a take is analysed and named: the same choices the plug-in's controls make, so that a
    review (in the offline tool or in the app) reads a take as the plug-in showed it. */
struct AnalysisSettings
{
    int rootNote = defaultRootNote;
    Scale scale = Scale::major;
    TuningSystem tuning = TuningSystem::equalTemperament;
    Yardstick yardstick;    // what the steps are measured against
    std::string tuningName; // how the yardstick's tuning is shown, when it has one
    NoteNaming naming;
    FrequencySource frequency = FrequencySource::smoothed;
    int highestNote = defaultHighestNote; // the highest note the detector listens for
};
} // namespace corvane::review
