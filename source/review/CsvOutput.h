#pragma once

#include "review/FrameRow.h"
#include "review/NoteEvents.h"
#include "review/PitchTrack.h"
#include "review/TakeSummary.h"

#include "theory/NoteNaming.h"
#include "theory/Scales.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::review
{
/** The CSV a take's review writes: frame rows, summary rows and note rows, their headers, and the one
    rule for quoting a field and for writing a number, so that every reader of these files
    (the tool's users, our tests, the app's export) sees the same columns and digits. */

/** The header of the frame rows; with a file column first when several files are analysed. */
std::string frameCsvHeader (bool withFileColumn);

/** The header of the summary rows. */
inline constexpr const char* summaryCsvHeader =
    "file,note,midi_note,degree,frames,seconds,median_cents,mean_cents,spread_cents,in_tune_percent";

/** The header of the note rows. */
inline constexpr const char* notesCsvHeader =
    "file,start_s,end_s,note,midi_note,degree,median_cents,mean_cents,spread_cents,in_tune_percent";

/** The header of the review track's rows. */
inline constexpr const char* trackCsvHeader = "file,time_s,frequency_hz,confidence";

/** Writes the frame rows of one stream, each prefixed with fileColumn and a comma when it is
    given (the path as the user gave it). */
void writeFrameRows (std::ostream& out, const std::vector<FrameRow>& rows, double sampleRate, const NoteNaming& naming,
                     Scale scale, const std::optional<std::string>& fileColumn);

/** Writes the summary rows of one take: the note named as the naming names it, the degree as the
    plug-in's plot labels that step for the scale. */
void writeSummaryRows (std::ostream& out, const std::string& file, const std::vector<NoteFigures>& figures,
                       const RowClock& clock, const NoteNaming& naming, Scale scale);

/** Writes a row per note played, in the summary's formats: times in seconds from the start of
    the take, the note named as the naming names it, the degree as the plot labels that step. */
void writeNoteRows (std::ostream& out, const std::string& file, const std::vector<NoteEvent>& notes,
                    const RowClock& clock, const NoteNaming& naming, Scale scale);

/** Writes a row per step of a pitch track: the instant its audio is centred on, its frequency
    (empty where it has none) and its confidence. */
void writeTrackRows (std::ostream& out, const std::string& file, const PitchTrack& track);

/** A text as one CSV field: quoted (with quotes doubled) when it holds a comma, a quote or a
    line break, as it is otherwise. */
std::string csvField (const std::string& text);

/** A number with a fixed count of decimals and a point, whatever the process's locale: the one
    way the review writes a number, in its CSV and in its messages. */
std::string fixedPoint (double value, int decimals);

/** The name written in the level column. */
const char* levelName (InputLevel level) noexcept;
} // namespace corvane::review
