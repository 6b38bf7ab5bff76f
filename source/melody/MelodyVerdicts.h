#pragma once

#include "melody/MelodyAlignment.h"
#include "melody/WrittenMelody.h"
#include "review/AnalysisSettings.h"
#include "review/NoteEvents.h"
#include "review/WrittenBox.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::melody
{
/** A note as sung, as the review found it on the chromatic scale: where its sound begins and
    how long it lasts, the note it was nearest and its deviation from that note. */
struct SungNote
{
    double startSeconds = 0.0;
    double lengthSeconds = 0.0;
    int midiNote = 0;
    double medianCents = 0.0;
    double inTunePercent = 0.0;
};

/** What a written note (or a note sung where none was written) came to. */
enum class Verdict
{
    inTune,    // strictly within the in-tune window of the written pitch
    sharp,     // 15 to 50 cents above it
    flat,      // 15 to 50 cents below it
    wrongNote, // another note sung in its place
    missed,    // nothing sung for it
    extra      // a note sung where none was written
};

/** The verdict's name in the CSV: "in_tune", "sharp", "flat", "wrong_note", "missed", "extra". */
const char* verdictName (Verdict verdict) noexcept;

/** The in-tune window the plug-in lights its row within, and the furthest a note may lie from
    the written pitch and still be that note sung sharp or flat. */
inline constexpr double inTuneCents = 15.0;
inline constexpr double sameNoteCents = matchRules::sameNoteCents;

/** One row of a judgement: a written note, with the sung note matched to it if any, or a sung
    note matched to none. Times are in the take, the written ones placed by the time map. */
struct JudgedNote
{
    Verdict verdict = Verdict::missed;
    std::optional<std::size_t> writtenIndex; // empty for an extra note
    std::optional<WrittenNote> written;
    std::optional<SungNote> sung;
    double writtenStartSeconds = 0.0;  // where the time map places the written note
    double writtenLengthSeconds = 0.0; // its length at the tempo sung
    double cents = 0.0;                // from the written pitch; for a wrong or extra note, from the note sung
    double inTunePercent = 0.0;        // the sung note's share of steps in tune, against the same pitch
    double timingMs = 0.0;             // how late the sung onset is (early is negative)
};

/** The whole take against the melody. */
struct Judgement
{
    std::vector<JudgedNote>
        notes; // the written notes in written order, each extra note after the written one before it
    TimeMap map;
    int writtenCount = 0;
    int inTuneCount = 0;
    int missedCount = 0;
    int wrongCount = 0;
    int extraCount = 0;
    double medianTimingMs = 0.0; // over the written notes sung
    double medianCents = 0.0;    // over the written notes sung right, sharp or flat

    bool matchedNothing() const noexcept { return missedCount == writtenCount; }
    double inTunePercent() const noexcept { return writtenCount > 0 ? 100.0 * inTuneCount / writtenCount : 0.0; }
};

/** The settings a take is judged against a melody under: the take's own, its notes found on
    the chromatic scale so that each is measured from the note nearest it, not the scale's. */
review::AnalysisSettings judgingSettings (review::AnalysisSettings settings);

/** The notes of a take as played, found in its pitch track (made under the take's settings,
    whatever their scale) with judgingSettings, as the judgement takes them. */
std::vector<SungNote> sungNotesOf (review::PitchTrack track, const review::AnalysisSettings& settings);

/** The written notes as a take's picture draws them behind its pitch: where the time map
    places each in the take, its written pitch in the settings' yardstick, its verdict. */
std::vector<review::WrittenBox> writtenBoxesOf (const Judgement& judgement, const review::AnalysisSettings& settings);

/** Judges each written note of the melody against the take's notes under the yardstick of the
    settings (reference pitch, tuning), with the shift given or found. */
Judgement judgeTake (const WrittenMelody& melody, const std::vector<SungNote>& sung,
                     const review::AnalysisSettings& settings, std::optional<double> givenShiftSeconds = std::nullopt);
} // namespace corvane::melody
