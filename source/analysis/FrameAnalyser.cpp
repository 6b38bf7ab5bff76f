#include "analysis/FrameAnalyser.h"

#include <algorithm>

namespace corvane
{
FrameAnalyser::FrameAnalyser()
    : frame (static_cast<size_t> (frameLength), 0.0f)
{
}

int FrameAnalyser::gather (const float* samples, int count) noexcept
{
    // The clamp keeps the copy inside the buffer: with 2000 of 2048 samples held, a count of 100
    // takes 48.
    const auto taken = std::clamp (count, 0, samplesToCompleteFrame());
    std::copy_n (samples, taken, frame.data() + frameFill);
    frameFill += taken;
    return taken;
}

FrameAnalyser::FrameResult FrameAnalyser::analyse (const Settings& settings) noexcept
{
    const auto result = track (measure (frame.data(), settings), settings);
    frameFill = 0;
    return result;
}

FrameAnalyser::FrameMeasurement FrameAnalyser::measure (const float* frameStart, const Settings& settings) noexcept
{
    // One pass for the energy serves both the level light and the detector's gate.
    const auto energy = frameEnergy (frameStart);

    FrameMeasurement measured;
    measured.level = measureLevel (frameStart);
    measured.detectedHz = detector.detectMeasured (frameStart, settings.sampleRate, energy, settings.highestNote);
    measured.inputLevel = inputLevelOf (energy);
    return measured;
}

FrameAnalyser::FrameResult FrameAnalyser::track (const FrameMeasurement& measured, const Settings& settings) noexcept
{
    PitchTracker::Frame inputs { settings.musical() };
    inputs.level = measured.level;
    inputs.detectedHz = measured.detectedHz;
    inputs.sampleRate = settings.sampleRate;

    FrameResult result;
    result.inputLevel = measured.inputLevel;
    result.detectedHz = measured.detectedHz;
    result.reading = tracker.track (inputs);
    return result;
}
} // namespace corvane
