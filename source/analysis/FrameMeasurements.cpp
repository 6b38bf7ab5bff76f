/*
 * Reduces a frame to loudness figures: peak and RMS over its tail, energy over its whole length,
 * and a class for that energy.
 */
#include "analysis/FrameMeasurements.h"

#include <cmath>

namespace corvane
{
LevelMeasurement measureLevel (const float* frame) noexcept
{
    // Samples run oldest first, so the newest span starts at index 2048 - 512 = 1536.
    const float* span = frame + (frameLength - levelSpanLength);
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    for (int i = 0; i < levelSpanLength; ++i)
    {
        const auto magnitude = std::fabs (span[i]);
        if (magnitude > peak)
            peak = magnitude;
        sumOfSquares += static_cast<double> (span[i]) * static_cast<double> (span[i]);
    }
    return { peak, static_cast<float> (std::sqrt (sumOfSquares / levelSpanLength)) };
}

double frameEnergy (const float* frame) noexcept
{
    double energy = 0.0;
    for (int i = 0; i < frameLength; ++i)
        energy += static_cast<double> (frame[i]) * static_cast<double> (frame[i]);
    return energy;
}

InputLevel inputLevelOf (double energy) noexcept
{
    if (energy <= 0.0)
        return InputLevel::silent;
    // A sine of amplitude 0.01 has energy near 0.10 and stops here; at 0.02 it reaches about 0.41
    // and passes.
    if (energy < energyGate)
        return InputLevel::tooQuiet;
    return InputLevel::loudEnough;
}
} // namespace corvane
