#include "review/StreamAnalyser.h"

#include "analysis/ChannelChoice.h"

namespace corvane::review
{
StreamAnalyser::StreamAnalyser (const AnalysisSettings& settingsToUse, double rate, bool withReviewTrack)
    : settings (settingsToUse)
    , sampleRate (rate)
{
    if (withReviewTrack)
        tracker.emplace (settings, rate);
}

PitchTrack StreamAnalyser::track (FrequencySource source) const
{
    if (source == FrequencySource::reviewTrack)
        return tracker.has_value() ? tracker->track() : PitchTrack {};
    return { rows (source), RowClock::ofFrames (sampleRate), {}, {} };
}

void StreamAnalyser::addBlock (const float* const* channels, int numChannels, int numSamples)
{
    if (numSamples <= 0 || numChannels <= 0)
        return;

    analysedChannel = chooseAnalysedChannel (channels, numChannels, numSamples, analysedChannel);

    const FrameAnalyser::Settings frameSettings { settings.musical(), sampleRate };
    analyser.feed (
        channels[analysedChannel], numSamples, [&frameSettings] { return frameSettings; },
        [this] (const FrameAnalyser::FrameResult& result) { addRowsOf (result); });
    if (tracker.has_value())
        tracker->add (channels[analysedChannel], numSamples);
}

void StreamAnalyser::addRowsOf (const FrameAnalyser::FrameResult& result)
{
    FrameRow row;
    row.level = result.inputLevel;
    row.peak = result.reading.peak;
    row.rms = result.reading.rms;
    row.clipping = result.reading.clipping;

    row.frequencyHz = result.reading.frequencyHz;
    row.nearest = result.reading.nearestNote;
    smoothedFrames.push_back (row);

    row.frequencyHz = result.detectedHz;
    row.nearest.reset();
    if (result.detectedHz.has_value())
        row.nearest = nearestScaleStep (*result.detectedHz, settings.rootNote, settings.tuningSystem, settings.scale,
                                        settings.yardstick);
    detectorFrames.push_back (row);
}
} // namespace corvane::review
