#include "melody/MelodyVerdicts.h"

#include "theory/NearestNote.h"
#include "theory/Yardstick.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::melody
{
namespace
{
    double medianOf (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    /** The pitch of a note's step under the settings' yardstick, in cents on the one scale that
        written and sung notes share. */
    double stepCents (int midiNote, const review::AnalysisSettings& settings) noexcept
    {
        const auto hz = yardstickStepFrequency (settings.yardstick, settings.tuningSystem, settings.rootNote,
                                                midiNote - settings.rootNote);
        return 1200.0 * std::log2 (static_cast<double> (hz));
    }

    double sungCents (const SungNote& note, const review::AnalysisSettings& settings) noexcept
    {
        return stepCents (note.midiNote, settings) + note.medianCents;
    }

    Verdict verdictOf (double centsFromWritten) noexcept
    {
        if (std::fabs (centsFromWritten) < inTuneCents)
            return Verdict::inTune;
        if (std::fabs (centsFromWritten) <= sameNoteCents)
            return centsFromWritten > 0.0 ? Verdict::sharp : Verdict::flat;
        return Verdict::wrongNote;
    }

    JudgedNote judgedWritten (std::size_t index, const WrittenNote& written, const SungNote* sung, const TimeMap& map,
                              const review::AnalysisSettings& settings)
    {
        JudgedNote row;
        row.writtenIndex = index;
        row.written = written;
        row.writtenStartSeconds = map.sungAt (written.startSeconds);
        row.writtenLengthSeconds = map.tempo * written.lengthSeconds;
        if (sung == nullptr)
            return row;

        row.sung = *sung;
        row.timingMs = 1000.0 * (sung->startSeconds - row.writtenStartSeconds);
        const auto fromWritten = sungCents (*sung, settings) - stepCents (written.midiNote, settings);
        row.verdict = verdictOf (fromWritten);
        if (row.verdict == Verdict::wrongNote)
        {
            row.cents = sung->medianCents;
            row.inTunePercent = sung->inTunePercent;
            return row;
        }
        row.cents = fromWritten;
        // The sung note's steps were measured against its nearest note: the written one but
        // for a note sung right on the border between two.
        row.inTunePercent = sung->midiNote == written.midiNote ? sung->inTunePercent : 0.0;
        return row;
    }

    JudgedNote judgedExtra (const SungNote& sung)
    {
        JudgedNote row;
        row.verdict = Verdict::extra;
        row.sung = sung;
        row.cents = sung.medianCents;
        row.inTunePercent = sung.inTunePercent;
        return row;
    }

    void addFigures (Judgement& judgement)
    {
        std::vector<double> timings, cents;
        for (const auto& row : judgement.notes)
        {
            switch (row.verdict)
            {
                case Verdict::extra:
                    ++judgement.extraCount;
                    continue;
                case Verdict::missed:
                    ++judgement.missedCount;
                    continue;
                case Verdict::wrongNote:
                    ++judgement.wrongCount;
                    break;
                case Verdict::inTune:
                    ++judgement.inTuneCount;
                    cents.push_back (row.cents);
                    break;
                case Verdict::sharp:
                case Verdict::flat:
                    cents.push_back (row.cents);
                    break;
            }
            timings.push_back (row.timingMs);
        }
        judgement.medianTimingMs = medianOf (std::move (timings));
        judgement.medianCents = medianOf (std::move (cents));
    }
} // namespace

const char* verdictName (Verdict verdict) noexcept
{
    switch (verdict)
    {
        case Verdict::inTune:
            return "in_tune";
        case Verdict::sharp:
            return "sharp";
        case Verdict::flat:
            return "flat";
        case Verdict::wrongNote:
            return "wrong_note";
        case Verdict::missed:
            return "missed";
        case Verdict::extra:
            return "extra";
    }
    return "";
}

review::AnalysisSettings judgingSettings (review::AnalysisSettings settings)
{
    settings.scale = Scale::chromatic;
    settings.frequency = review::FrequencySource::reviewTrack;
    return settings;
}

std::vector<SungNote> sungNotesOf (review::PitchTrack track, const review::AnalysisSettings& settings)
{
    const auto judging = judgingSettings (settings);
    for (auto& row : track.rows)
        if (row.frequencyHz.has_value())
            row.nearest = nearestScaleStep (*row.frequencyHz, judging.rootNote, judging.tuningSystem, judging.scale,
                                            judging.yardstick);

    std::vector<SungNote> notes;
    for (const auto& event : review::findNoteEvents (track, judging))
    {
        const auto start = track.clock.startOf (event.firstFrame);
        notes.push_back ({ start, track.clock.startOf (event.endFrame) - start, event.midiNote,
                           event.figures.medianCents, event.figures.inTunePercent });
    }
    return notes;
}

std::vector<review::WrittenBox> writtenBoxesOf (const Judgement& judgement, const review::AnalysisSettings& settings)
{
    std::vector<review::WrittenBox> boxes;
    for (const auto& row : judgement.notes)
    {
        if (! row.written)
            continue;
        const auto verdict = row.verdict == Verdict::inTune      ? review::BoxVerdict::inTune
                             : row.verdict == Verdict::wrongNote ? review::BoxVerdict::wrongNote
                             : row.verdict == Verdict::missed    ? review::BoxVerdict::missed
                                                                 : review::BoxVerdict::offPitch;
        boxes.push_back ({ row.writtenStartSeconds, row.writtenLengthSeconds,
                           yardstickStepFrequency (settings.yardstick, settings.tuningSystem, settings.rootNote,
                                                   row.written->midiNote - settings.rootNote),
                           verdict, row.sung ? std::optional<double> (row.cents) : std::nullopt });
    }
    return boxes;
}

Judgement judgeTake (const WrittenMelody& melody, const std::vector<SungNote>& sung,
                     const review::AnalysisSettings& settings, std::optional<double> givenShiftSeconds)
{
    std::vector<TimedPitch> writtenPitches, sungPitches;
    for (const auto& note : melody.notes)
        writtenPitches.push_back ({ note.startSeconds, stepCents (note.midiNote, settings) });
    for (const auto& note : sung)
        sungPitches.push_back ({ note.startSeconds, sungCents (note, settings) });
    const auto alignment = alignToMelody (writtenPitches, sungPitches, givenShiftSeconds);

    Judgement judgement;
    judgement.map = alignment.map;
    judgement.writtenCount = static_cast<int> (melody.notes.size());

    std::vector<bool> matched (sung.size(), false);
    for (const auto j : alignment.sungFor)
        if (j >= 0)
            matched[static_cast<std::size_t> (j)] = true;

    // Written notes in written order, each note sung where none was written placed after the
    // written note the time map puts before it.
    std::size_t nextSung = 0;
    const auto addExtrasBefore = [&] (double seconds)
    {
        for (; nextSung < sung.size() && sung[nextSung].startSeconds < seconds; ++nextSung)
            if (! matched[nextSung])
                judgement.notes.push_back (judgedExtra (sung[nextSung]));
    };
    for (std::size_t i = 0; i < melody.notes.size(); ++i)
    {
        const auto j = alignment.sungFor[i];
        auto row = judgedWritten (i, melody.notes[i], j >= 0 ? &sung[static_cast<std::size_t> (j)] : nullptr,
                                  alignment.map, settings);
        addExtrasBefore (row.writtenStartSeconds);
        judgement.notes.push_back (std::move (row));
    }
    addExtrasBefore (std::numeric_limits<double>::infinity());
    addFigures (judgement);
    return judgement;
}
} // namespace corvane::melody
