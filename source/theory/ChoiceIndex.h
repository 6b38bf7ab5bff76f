#pragma once

#include "common/Rounding.h"
#include "theory/DisplayRange.h"
#include "theory/NoteNames.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"

#include <atomic>
#include <cmath>

namespace corvane
{
/** For each choice enumeration: the table of its values by choice index, and the value a
    parameter falls back to when its index is unusable. */
template <typename Choice>
struct ChoiceTraits;

template <>
struct ChoiceTraits<TuningSystem>
{
    static constexpr const auto& values = allTuningSystems;
    static constexpr TuningSystem fallback = defaultTuningSystem;
};

template <>
struct ChoiceTraits<Scale>
{
    static constexpr const auto& values = allScales;
    static constexpr Scale fallback = defaultScale;
};

template <>
struct ChoiceTraits<DisplayRange>
{
    static constexpr const auto& values = allDisplayRanges;
    static constexpr DisplayRange fallback = defaultDisplayRange;
};

template <>
struct ChoiceTraits<NoteSpelling>
{
    static constexpr const auto& values = allNoteSpellings;
    static constexpr NoteSpelling fallback = defaultNoteSpelling;
};

/** The one rule by which every thread turns a choice parameter's value (the choice index
    held as a float) into its enumerator: rounded to the nearest index, halves to even; an
    index outside the table, or a value that is not finite, gives the fallback. */
template <typename Choice>
Choice choiceFromIndex (float value) noexcept
{
    using Traits = ChoiceTraits<Choice>;

    if (! std::isfinite (value))
        return Traits::fallback;

    const auto index = roundHalfToEven (static_cast<double> (value));
    if (index < 0.0 || index >= static_cast<double> (Traits::values.size()))
        return Traits::fallback;

    return Traits::values[static_cast<size_t> (index)];
}

/** The same rule applied to a parameter's raw value; an absent parameter gives the fallback. */
template <typename Choice>
Choice choiceFromIndex (const std::atomic<float>* rawValue) noexcept
{
    if (rawValue == nullptr)
        return ChoiceTraits<Choice>::fallback;

    return choiceFromIndex<Choice> (rawValue->load (std::memory_order_relaxed));
}
} // namespace corvane
