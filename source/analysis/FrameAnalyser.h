#pragma once

#include "analysis/FrameMeasurements.h"
#include "analysis/MusicalSettings.h"
#include "analysis/PitchDetector.h"
#include "analysis/PitchReading.h"
#include "analysis/PitchTracker.h"

#include <optional>
#include <vector>

namespace corvane
{
/** The whole per-frame analysis of one stream of samples, as the plug-in's analysis thread and
    the offline tool both run it: samples are gathered into consecutive frames of frameLength,
    and each whole frame is measured (peak, RMS, energy and input level), searched for its
    fundamental and tracked (smoothing, nearest scale step, history).

    Everything is allocated by the constructor; gathering and analysing allocate nothing.
    [one thread at a time: the analysis thread in the plug-in] */
class FrameAnalyser final
{
public:
    /** What a frame is related to, read when the frame is complete: the musical settings in
        force and the stream's sample rate. */
    struct Settings : MusicalSettings
    {
        double sampleRate = 0.0;
    };

    /** What one whole frame gave. */
    struct FrameResult
    {
        PitchReading reading;            // the tracked reading, smoothed, as the plug-in publishes it
        std::optional<float> detectedHz; // the detector's own result for this frame, unsmoothed
        InputLevel inputLevel = InputLevel::silent;
    };

    FrameAnalyser();

    /** Samples still missing from the frame being gathered (1..frameLength). */
    int samplesToCompleteFrame() const noexcept { return frameLength - frameFill; }

    /** Appends up to samplesToCompleteFrame() samples to the frame being gathered and returns
        how many it took; the frame is complete when that number reaches zero. */
    int gather (const float* samples, int count) noexcept;

    /** Samples gathered so far into the frame being gathered. */
    int samplesGathered() const noexcept { return frameFill; }

    /** The frame buffer: the frame being gathered up to samplesGathered(), and beyond that
        what is left of the frame analysed last. */
    const float* frameSamples() const noexcept { return frame.data(); }

    /** Whether a whole frame is waiting for analyse(). */
    bool isFrameComplete() const noexcept { return frameFill == frameLength; }

    /** What a frame's samples alone give, whatever came before: its level and the detector's
        result. Frames measured apart (on other threads, out of order) and then tracked in order
        give what analyse() gives. */
    struct FrameMeasurement
    {
        LevelMeasurement level;
        std::optional<float> detectedHz;
        InputLevel inputLevel = InputLevel::silent;
    };

    /** Analyses the complete frame and starts gathering the next one. Call it only when
        isFrameComplete() is true. */
    FrameResult analyse (const Settings& settings) noexcept;

    /** Measures a whole frame of frameLength samples. */
    FrameMeasurement measure (const float* frameStart, const Settings& settings) noexcept;

    /** Tracks the next frame from its measurement: the smoothing and history carry on from the
        frame tracked before. */
    FrameResult track (const FrameMeasurement& measured, const Settings& settings) noexcept;

    /** Feeds a run of samples, analysing every frame it completes with the settings that
        settingsNow() returns at that moment and handing each result to onFrame. */
    template <typename SettingsSource, typename FrameSink>
    void feed (const float* samples, int count, SettingsSource&& settingsNow, FrameSink&& onFrame)
    {
        while (count > 0)
        {
            const auto taken = gather (samples, count);
            samples += taken;
            count -= taken;
            if (isFrameComplete())
                onFrame (analyse (settingsNow()));
        }
    }

    /** The history ring after the last analysed frame. */
    const PitchHistory& history() const noexcept { return tracker.history(); }

private:
    std::vector<float> frame;
    int frameFill = 0;
    PitchDetector detector;
    PitchTracker tracker;
};
} // namespace corvane
