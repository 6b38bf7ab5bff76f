#include "review/StreamAnalyser.h"

#include "analysis/ChannelChoice.h"

namespace corvane::review
{
void PluginFrames::add (const FrameAnalyser::FrameResult& result, const AnalysisSettings& settings)
{
    FrameRow row;
    row.level = result.inputLevel;
    row.peak = result.reading.peak;
    row.rms = result.reading.rms;
    row.clipping = result.reading.clipping;

    row.frequencyHz = result.reading.frequencyHz;
    row.nearest = result.reading.nearestNote;
    smoothed.push_back (row);

    row.frequencyHz = result.detectedHz;
    row.nearest.reset();
    if (result.detectedHz.has_value())
        row.nearest = nearestScaleStep (*result.detectedHz, settings.rootNote, settings.tuningSystem, settings.scale,
                                        settings.yardstick);
    detector.push_back (row);
}

StreamAnalyser::StreamAnalyser (const AnalysisSettings& settingsToUse, double rate, bool withReviewTrack)
    : settings (settingsToUse)
    , sampleRate (rate)
    , frameSettings { settings.musical(), rate }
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
    analyser.feed (
        channels[analysedChannel], numSamples, [this]() -> const FrameAnalyser::Settings& { return frameSettings; },
        [this] (const FrameAnalyser::FrameResult& result) { frames.add (result, settings); });
    if (tracker.has_value())
        tracker->add (channels[analysedChannel], numSamples);
}
} // namespace corvane::review
