#pragma once

#include "analysis/MusicalSettings.h"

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

/** How a take is analysed and named: the musical settings the plug-in's controls make, so that
    a review (in the offline tool or in the app) reads a take as the plug-in showed it, with
    what only a review has: the name its picture gives the tuning, and the track it reports. */
struct AnalysisSettings : MusicalSettings
{
    std::string tuningName; // how the yardstick's tuning is shown, when it has one
    FrequencySource frequency = FrequencySource::smoothed;
};
} // namespace corvane::review
