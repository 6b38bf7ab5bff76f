#pragma once

#include "review/AnalysisSettings.h"

#include <juce_core/juce_core.h>

namespace corvane::app
{
/** How the review writes its figures. */

/** A moment as minutes, seconds and tenths: "1:02.3". */
juce::String clockText (double seconds);

/** A length as minutes and seconds: "0:42". */
juce::String lengthText (double seconds);

/** A share as a whole percentage: "87%". */
juce::String percentText (double percent);

/** A note's name as the settings name it: written for a transposing instrument, spelled for the
    key where asked, as the review's CSV and picture name it. */
juce::String noteNameText (int midiNote, int semitonesAboveRoot, const review::AnalysisSettings& settings);
} // namespace corvane::app
