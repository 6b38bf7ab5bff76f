#pragma once

#include "melody/MelodyVerdicts.h"
#include "review/AnalysisSettings.h"

#include <ostream>
#include <string>

namespace corvane::melody
{
/** The header of a take's rows against a melody. */
inline constexpr const char* melodyCsvHeader = "file,index,written_note,midi_note,sung_note,written_start_s,"
                                               "sung_start_s,timing_ms,written_length_s,sung_length_s,"
                                               "median_cents,in_tune_percent,verdict";

/** Writes a row per written note (index from 0 in written order), a row with an empty index
    per note sung where none was written, and the whole take's row (index "all": the missed and
    wrong notes counted in the note columns, the shift found in sung_start_s, the median timing
    and cents, the share of written notes in tune). Notes are named as the settings name them;
    fields with nothing to say are empty. */
void writeMelodyRows (std::ostream& out, const std::string& file, const Judgement& judgement,
                      const review::AnalysisSettings& settings);
} // namespace corvane::melody
