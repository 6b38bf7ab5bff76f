#include "theory/Tuning.h"

#include "theory/NoteNames.h"

#include <cmath>

namespace corvane
{
float rootFrequency (int rootMidiNote) noexcept
{
    return std::exp2 ((static_cast<float> (rootMidiNote) - 69.0f) / 12.0f) * 440.0f;
}

float stepFrequency (TuningSystem tuning, float rootHz, int n) noexcept
{
    if (tuning == TuningSystem::just)
    {
        const auto ratio = justIntonationRatios[static_cast<size_t> (pitchClass (n))];
        // The octave factor is an exact power of two, so octaves of the root stay exact.
        return std::ldexp (ratio * rootHz, octaveOf (n));
    }

    return rootHz * std::exp2 (static_cast<float> (n) / 12.0f);
}
} // namespace corvane
