#include "app/audio/Drone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::app
{
namespace
{
    /** The step of a one-pole smoother that covers 1 - 1/e of the way in the given time. */
    double smoothingStep (double seconds, double sampleRate)
    {
        return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
    }

    /** Within this of its target a gain takes the target itself, so that a faded tone reaches
        exactly zero and stops adding anything. */
    constexpr double gainSnap = 1.0e-6;

    void approach (double& value, double target, double step) noexcept
    {
        value += (target - value) * step;
        if (std::abs (target - value) < gainSnap)
            value = target;
    }

    /** Moves a tone one sample on and returns its sample. */
    double nextSample (auto& tone, double targetGain, double targetIncrement, double fadeStep,
                       double glideStep) noexcept
    {
        // A silent tone starts on its pitch rather than gliding there from an old one.
        if (tone.gain == 0.0)
            tone.increment = targetIncrement;
        approach (tone.gain, targetGain, fadeStep);
        tone.increment += (targetIncrement - tone.increment) * glideStep;
        const auto sample = tone.gain * std::sin (2.0 * std::numbers::pi * tone.phase);
        tone.phase += tone.increment;
        tone.phase -= std::floor (tone.phase);
        return sample;
    }
} // namespace

void Drone::setLevel (float decibels) noexcept
{
    if (std::isfinite (decibels))
        levelDb.store (std::clamp (decibels, lowestLevelDb, highestLevelDb));
}

void Drone::setPitches (float newRootHz, float newFifthHz) noexcept
{
    if (std::isfinite (newRootHz) && newRootHz > 0.0f)
        rootHz.store (newRootHz);
    if (std::isfinite (newFifthHz) && newFifthHz > 0.0f)
        fifthHz.store (newFifthHz);
}

void Drone::addTo (float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto sampleRate = rate.load (std::memory_order_relaxed);
    if (sampleRate <= 0.0 || numChannels <= 0)
        return;

    const auto sounding = on.load (std::memory_order_relaxed);
    const auto gain = std::pow (10.0, static_cast<double> (levelDb.load (std::memory_order_relaxed)) / 20.0);
    const auto rootGain = sounding ? gain : 0.0;
    const auto fifthGain = sounding && fifth.load (std::memory_order_relaxed) ? gain * fifthRelativeGain : 0.0;
    if (rootGain == 0.0 && fifthGain == 0.0 && root.gain == 0.0 && upper.gain == 0.0)
        return;

    // Above the Nyquist limit a tone would fold back to another pitch: it stays where it was.
    const auto incrementFor = [sampleRate] (float hz, double current)
    {
        const auto increment = static_cast<double> (hz) / sampleRate;
        return increment < 0.5 ? increment : current;
    };
    const auto rootIncrement = incrementFor (rootHz.load (std::memory_order_relaxed), root.increment);
    const auto fifthIncrement = incrementFor (fifthHz.load (std::memory_order_relaxed), upper.increment);
    const auto fadeStep = smoothingStep (fadeSeconds, sampleRate);
    const auto glideStep = smoothingStep (glideSeconds, sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto sample = nextSample (root, rootGain, rootIncrement, fadeStep, glideStep) +
                            nextSample (upper, fifthGain, fifthIncrement, fadeStep, glideStep);
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] += static_cast<float> (sample);
    }
}
} // namespace corvane::app
