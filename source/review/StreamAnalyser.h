#pragma once

#include "review/AnalysisSettings.h"
#include "review/FrameRow.h"
#include "review/PitchTrack.h"
#include "review/ReviewTracker.h"

#include "analysis/FrameAnalyser.h"

#include <optional>
#include <vector>

namespace corvane::review
{
/** The plug-in's frames of a stream: a row per whole frame, with the smoothed line's frequency
    and with the detector's own. */
struct PluginFrames
{
    std::vector<FrameRow> smoothed, detector;

    /** The rows with the frequency from the source given; the review track's source gives the
        detector's frames. */
    const std::vector<FrameRow>& rows (FrequencySource source) const noexcept
    {
        return source == FrequencySource::smoothed ? smoothed : detector;
    }

    /** Appends the rows of the next frame, relating the detector's frequency to the scale. */
    void add (const FrameAnalyser::FrameResult& result, const AnalysisSettings& settings);
};

/** Runs the plug-in's analysis chain over a stream of multichannel blocks and keeps a row per
    frame: one channel is chosen per block exactly as the plug-in chooses it, and its samples
    go through the same FrameAnalyser as the plug-in's analysis thread. The same samples make the
    review's own pitch track (ReviewTracker). */
class StreamAnalyser final
{
public:
    /** withReviewTrack: whether the review's own track is made as well (a caller that needs only
        the plug-in's frames saves its cost). */
    StreamAnalyser (const AnalysisSettings& settings, double sampleRate, bool withReviewTrack = true);

    /** Feeds one block of every channel of the stream; numChannels >= 1. */
    void addBlock (const float* const* channels, int numChannels, int numSamples);

    /** The rows of every whole frame so far, with the frequency the settings chose. */
    const std::vector<FrameRow>& rows() const noexcept { return rows (settings.frequency); }

    /** The rows of every whole frame so far, with the frequency from the source given: a take's
        frame rows and its figures may each want their own. The review track's source gives the
        detector's frames here; its own rows come with track(). */
    const std::vector<FrameRow>& rows (FrequencySource source) const noexcept { return frames.rows (source); }

    /** The pitch track of the source given, with when its rows lie: the review's own track (empty
        when it was not asked for), or the plug-in's frames. */
    PitchTrack track (FrequencySource source) const;

private:
    AnalysisSettings settings;
    double sampleRate;
    FrameAnalyser::Settings frameSettings;
    FrameAnalyser analyser;
    int analysedChannel = 0;
    PluginFrames frames;
    std::optional<ReviewTracker> tracker;
};
} // namespace corvane::review
