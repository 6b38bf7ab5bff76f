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
    const auto taken = std::clamp (count, 0, samplesToCompleteFrame());
    std::copy_n (samples, taken, frame.data() + frameFill);
    frameFill += taken;
    return taken;
}

FrameAnalyser::FrameResult FrameAnalyser::analyse (const Settings& settings) noexcept
{
    // One pass for the energy serves both the level light and the detector's gate.
    const auto energy = frameEnergy (frame.data());

    PitchTracker::Frame inputs { settings.musical() };
    inputs.level = measureLevel (frame.data());
    inputs.detectedHz = detector.detectMeasured (frame.data(), settings.sampleRate, energy, settings.highestNote);
    inputs.sampleRate = settings.sampleRate;

    FrameResult result;
    result.inputLevel = inputLevelOf (energy);
    result.detectedHz = inputs.detectedHz;
    result.reading = tracker.track (inputs);

    frameFill = 0;
    return result;
}
} // namespace corvane
