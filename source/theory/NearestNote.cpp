/*
 * Finds the scale step closest to a frequency and how many cents the frequency lies from it. With
 * an anchored tuning the yardstick supplies the frequency of each candidate step; otherwise the
 * root's frequency is fixed first and the steps are reckoned from it, by search, by folding into
 * one octave or by rounding. Closeness is measured in cents, so it does not depend on register. No
 * state is kept between calls.
 */
#include "theory/NearestNote.h"

#include <cmath>
#include <limits>

namespace corvane
{
namespace
{
    // Four octaves either way. A pitch beyond that still gets the outermost step of the scale,
    // with a large deviation in cents.
    constexpr int searchedSteps = 48;

    float centsBetween (float frequency, float target) noexcept
    {
        return 1200.0f * std::log2 (frequency / target);
    }

    int nearestStepInScale (float frequency, float rootHz, TuningSystem tuning, Scale scale) noexcept
    {
        auto best = std::numeric_limits<float>::infinity();
        int bestStep = 0;
        for (int n = -searchedSteps; n <= searchedSteps; ++n)
        {
            if (! isInScale (scale, n))
                continue;

            const auto distance = std::fabs (centsBetween (frequency, stepFrequency (tuning, rootHz, n)));
            if (distance < best) // ties go to the lower step
            {
                // The steps are tried from low to high and only a strictly smaller distance
                // replaces the best, which is what settles ties downward.
                best = distance;
                bestStep = n;
            }
        }
        return bestStep;
    }

    // Chromatic just intonation: fold the pitch into the octave above the root and pick the
    // nearest of the twelve ratios or the octave itself.
    int nearestJustSemitone (float frequency, float rootHz) noexcept
    {
        const auto ratio = frequency / rootHz;
        // The floor keeps the folded ratio in 1 to 2 below the root as well: a ratio of 0.99 gives
        // octave -1 and folds to 1.98.
        const auto octave = static_cast<int> (std::floor (std::log2 (ratio)));
        const auto folded = std::ldexp (ratio, -octave) * rootHz;

        auto best = std::numeric_limits<float>::infinity();
        int bestSemitone = 0;
        // The octave has to be a candidate too. The folded 1.98 is nearest to step 12, and 12 + 12
        // * -1 gives step 0, the root; stopping at 11 would name the seventh below it.
        for (int i = 0; i <= 12; ++i)
        {
            const auto distance = std::fabs (centsBetween (folded, stepFrequency (TuningSystem::just, rootHz, i)));
            if (distance < best)
            {
                best = distance;
                bestSemitone = i;
            }
        }
        return bestSemitone + 12 * octave;
    }
    /** The nearest step of the tuning system, its steps reckoned from a root sounding at rootHz. */
    std::optional<NearestNote> nearestSystemStep (float frequencyHz, int rootNote, float rootHz, TuningSystem tuning,
                                                  Scale scale) noexcept
    {
        // Also keeps the float-to-int conversions below defined.
        if (! (frequencyHz > 0.0f) || ! std::isfinite (frequencyHz))
            return std::nullopt;

        int step = 0;
        if (scale != Scale::chromatic)
            step = nearestStepInScale (frequencyHz, rootHz, tuning, scale);
        else if (tuning == TuningSystem::just)
            step = nearestJustSemitone (frequencyHz, rootHz);
        else
            step = static_cast<int> (std::round (centsBetween (frequencyHz, rootHz) / 100.0f)); // halves away from 0

        // The step is chosen before the range is checked, so root 120 with step 9 gives 129 and no
        // note, not the nearest one that would fit.
        const auto midiNote = rootNote + step;
        if (midiNote < 0 || midiNote > 127)
            return std::nullopt;

        return NearestNote { midiNote, centsBetween (frequencyHz, stepFrequency (tuning, rootHz, step)), step };
    }

    /** The nearest step of the scale in an anchored tuning: every step of the scale within four
        octaves either way, ties to the lower. */
    std::optional<NearestNote> nearestAnchoredStep (float frequencyHz, int rootNote, Scale scale,
                                                    const Yardstick& yardstick) noexcept
    {
        // The negated comparison also turns NaN away. A frequency of zero would leave every
        // distance infinite, and the search would then report the root by default.
        if (! (frequencyHz > 0.0f) || ! std::isfinite (frequencyHz))
            return std::nullopt;

        auto best = std::numeric_limits<float>::infinity();
        int bestStep = 0;
        float bestTarget = 0.0f;
        for (int n = -searchedSteps; n <= searchedSteps; ++n)
        {
            if (! isInScale (scale, n))
                continue;
            const auto target = yardstickStepFrequency (yardstick, TuningSystem::equalTemperament, rootNote, n);
            const auto distance = std::fabs (centsBetween (frequencyHz, target));
            if (distance < best)
            {
                best = distance;
                bestStep = n;
                // Kept so that the reported cents refer to the very frequency that won the search.
                bestTarget = target;
            }
        }

        const auto midiNote = rootNote + bestStep;
        if (midiNote < 0 || midiNote > 127)
            return std::nullopt;
        return NearestNote { midiNote, centsBetween (frequencyHz, bestTarget), bestStep };
    }
} // namespace

std::optional<NearestNote> nearestScaleStep (float frequencyHz, int rootNote, TuningSystem tuning, Scale scale) noexcept
{
    return nearestSystemStep (frequencyHz, rootNote, rootFrequency (rootNote), tuning, scale);
}

std::optional<NearestNote> nearestScaleStep (float frequencyHz, int rootNote, TuningSystem tuning, Scale scale,
                                             const Yardstick& yardstick) noexcept
{
    // An anchored tuning takes the place of the tuning argument, which has no effect on this path.
    if (yardstick.tuning.has_value())
        return nearestAnchoredStep (frequencyHz, rootNote, scale, yardstick);
    return nearestSystemStep (frequencyHz, rootNote, equalTemperedFrequency (rootNote, yardstick.a4Hz), tuning, scale);
}
} // namespace corvane
