#pragma once

#include "analysis/HighestNote.h"
#include "theory/NoteNaming.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"
#include "theory/Yardstick.h"

#include <type_traits>

namespace corvane
{
/** What a pitch is related to and how its note is named: the root, the scale, the tuning system,
    the yardstick, the naming, and the highest note the detector listens for. The processor and
    the tool each build it once, and every layer takes it whole (the live analysis, the plot, the
    review, a take's settings file), adding only what is its own. Its defaults are the theory's.

    It holds the yardstick as the analysis measures with it, never a Scala file's text or a
    tuning's name: the analysis and plot threads copy it for every frame, and copying it must
    not allocate. */
struct MusicalSettings
{
    int rootNote = defaultRootNote;
    Scale scale = defaultScale;
    TuningSystem tuningSystem = defaultTuningSystem;
    Yardstick yardstick;
    NoteNaming naming;
    int highestNote = defaultHighestNote;

    bool operator== (const MusicalSettings& other) const noexcept = default;

    /** The settings alone, for a layer's value that adds its own to them. */
    const MusicalSettings& musical() const noexcept { return *this; }
};

static_assert (std::is_trivially_copyable_v<MusicalSettings>);
} // namespace corvane
