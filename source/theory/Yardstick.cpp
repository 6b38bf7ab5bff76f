#include "theory/Yardstick.h"

#include "theory/NoteNames.h"

#include <cmath>

namespace corvane
{
float equalTemperedFrequency (int midiNote, float a4Hz) noexcept
{
    // The same steps as rootFrequency, so that at 440 Hz every result is the same to the bit.
    return std::exp2 ((static_cast<float> (midiNote) - 69.0f) / 12.0f) * a4Hz;
}

float yardstickStepFrequency (const Yardstick& yardstick, TuningSystem tuning, int rootNote, int n) noexcept
{
    if (! yardstick.tuning.has_value())
        return stepFrequency (tuning, equalTemperedFrequency (rootNote, yardstick.a4Hz), n);

    const auto& anchored = *yardstick.tuning;
    // Cents of a note above the anchor's first degree, octaves included.
    const auto centsAboveAnchor = [&anchored] (int anchorNote, int note)
    {
        const auto semitones = note - anchorNote;
        return anchored.tuning.cents[static_cast<size_t> (pitchClass (semitones))] + 1200.0 * octaveOf (semitones);
    };

    const auto note = rootNote + n;
    if (! anchored.anchorPitchClass.has_value())
        return static_cast<float> (static_cast<double> (equalTemperedFrequency (rootNote, yardstick.a4Hz)) *
                                   std::exp2 (centsAboveAnchor (rootNote, note) / 1200.0));

    // A4 sounds at the reference; every note lies where the tuning puts it relative to A4.
    const auto anchorNote = *anchored.anchorPitchClass;
    const auto cents = centsAboveAnchor (anchorNote, note) - centsAboveAnchor (anchorNote, 69);
    return static_cast<float> (static_cast<double> (yardstick.a4Hz) * std::exp2 (cents / 1200.0));
}
} // namespace corvane
