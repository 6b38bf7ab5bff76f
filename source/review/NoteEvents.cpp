#include "review/NoteEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::review
{
namespace
{
    /** A row with a pitch that counts, and its pitch in semitones on the MIDI scale: its
        nearest step's note plus its deviation from it. */
    struct PitchedRow
    {
        int row = 0;
        double position = 0.0;
        const FrameRow* data = nullptr;
    };

    using Phrase = std::vector<PitchedRow>; // pitched rows between two rests or level boundaries

    /** The scale step a row is read as being on, from the median of its neighbourhood. */
    struct StepReading
    {
        int midiNote = 0;
        int semitonesAboveRoot = 0;
    };

    /** Consecutive rows of a phrase on one step: [begin, end) in the phrase. */
    struct Stretch
    {
        std::size_t begin = 0, end = 0;
        int midiNote = 0;
        int semitonesAboveRoot = 0;
    };

    /** How many whole rows of the clock fit in a stretch of seconds, at least one. */
    int rowsWithin (double seconds, const RowClock& clock)
    {
        return std::max (1, static_cast<int> (std::floor (seconds / clock.secondsPerRow + 1e-9)));
    }

    std::vector<PitchedRow> pitchedRows (const std::vector<FrameRow>& rows)
    {
        std::vector<PitchedRow> pitched;
        for (int row = 0; row < static_cast<int> (rows.size()); ++row)
        {
            const auto& data = rows[static_cast<std::size_t> (row)];
            if (hasCountablePitch (data))
                pitched.push_back ({ row, data.nearest->midiNote + static_cast<double> (data.nearest->cents) / 100.0,
                                     &data });
        }
        return pitched;
    }

    /** The pitched rows without the glitches: runs of at most longestGlitch whose pitch lies more
        than glitchCents from the pitched rows on both sides, each side within a rest. */
    std::vector<PitchedRow> withoutGlitches (const std::vector<PitchedRow>& pitched, const RowClock& clock)
    {
        // Runs of rows whose pitch moves less than glitchCents from one to the next.
        const auto jump = noteRules::glitchCents / 100.0;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (std::size_t i = 0; i < pitched.size(); ++i)
        {
            if (runs.empty() || std::fabs (pitched[i].position - pitched[i - 1].position) > jump)
                runs.push_back ({ i, i });
            runs.back().second = i + 1;
        }

        const auto longest = rowsWithin (noteRules::longestGlitch, clock);
        const auto restRows = noteRules::shortestRest / clock.secondsPerRow;
        const auto near = [&] (std::size_t a, std::size_t b)
        { return pitched[b].row - pitched[a].row - 1 < restRows; };

        std::vector<PitchedRow> kept;
        for (std::size_t r = 0; r < runs.size(); ++r)
        {
            const auto [begin, end] = runs[r];
            const auto isGlitch = r > 0 && r + 1 < runs.size() && static_cast<int> (end - begin) <= longest &&
                                  near (begin - 1, begin) && near (end - 1, end);
            if (! isGlitch)
                kept.insert (kept.end(), pitched.begin() + static_cast<std::ptrdiff_t> (begin),
                             pitched.begin() + static_cast<std::ptrdiff_t> (end));
        }
        return kept;
    }

    std::vector<Phrase> phrasesOf (const std::vector<PitchedRow>& pitched, const PitchTrack& track)
    {
        const auto boundaries = levelBoundaries (track.envelope);
        const auto restRows = noteRules::shortestRest / track.clock.secondsPerRow;
        std::vector<Phrase> phrases;
        auto boundary = boundaries.begin();
        for (const auto& row : pitched)
        {
            auto startsPhrase = phrases.empty() || row.row - phrases.back().back().row - 1 >= restRows;
            // A level boundary between the last row's centre and this one's.
            const auto centre = track.clock.centreOf (row.row);
            while (boundary != boundaries.end() && *boundary <= centre)
            {
                if (! phrases.empty() && *boundary > track.clock.centreOf (phrases.back().back().row))
                    startsPhrase = true;
                ++boundary;
            }
            if (startsPhrase)
                phrases.emplace_back();
            phrases.back().push_back (row);
        }
        return phrases;
    }

    /** The row of [begin, end) whose pitch is the (lower) median of the rows'. */
    const PitchedRow& medianRow (const Phrase& phrase, std::size_t begin, std::size_t end)
    {
        std::vector<const PitchedRow*> rows;
        for (auto i = begin; i < end; ++i)
            rows.push_back (&phrase[i]);
        const auto median = rows.begin() + static_cast<std::ptrdiff_t> ((rows.size() - 1) / 2);
        std::nth_element (rows.begin(), median, rows.end(),
                          [] (auto* a, auto* b) { return a->position < b->position; });
        return **median;
    }

    std::vector<StepReading> medianReadings (const Phrase& phrase, int reachRows)
    {
        std::vector<StepReading> readings;
        std::size_t first = 0, end = 0;
        for (const auto& row : phrase)
        {
            while (phrase[first].row < row.row - reachRows)
                ++first;
            while (end < phrase.size() && phrase[end].row <= row.row + reachRows)
                ++end;
            // The median is a row of the neighbourhood, so its nearest step names the reading.
            const auto& median = medianRow (phrase, first, end);
            readings.push_back ({ median.data->nearest->midiNote, median.data->nearest->semitonesAboveRoot });
        }
        return readings;
    }

    std::vector<Stretch> stretchesOnOneStep (const std::vector<StepReading>& readings)
    {
        std::vector<Stretch> stretches;
        for (std::size_t i = 0; i < readings.size(); ++i)
        {
            if (stretches.empty() || stretches.back().midiNote != readings[i].midiNote)
                stretches.push_back ({ i, i, readings[i].midiNote, readings[i].semitonesAboveRoot });
            stretches.back().end = i + 1;
        }
        return stretches;
    }

    /** Joins neighbouring stretches whose median pitches lie less than sameNoteWithinCents
        apart, as one note wavering across the border between two steps, and names each joined
        stretch by the step nearest its median pitch. */
    std::vector<Stretch> joinWavering (const Phrase& phrase, const std::vector<Stretch>& stretches)
    {
        const auto medianOf = [&] (const Stretch& s) { return medianRow (phrase, s.begin, s.end).position; };
        std::vector<Stretch> joined;
        for (const auto& stretch : stretches)
        {
            if (! joined.empty() &&
                std::fabs (medianOf (joined.back()) - medianOf (stretch)) * 100.0 < noteRules::sameNoteWithinCents)
                joined.back().end = stretch.end;
            else
                joined.push_back (stretch);
        }
        for (auto& stretch : joined)
        {
            const auto& nearest = *medianRow (phrase, stretch.begin, stretch.end).data->nearest;
            stretch.midiNote = nearest.midiNote;
            stretch.semitonesAboveRoot = nearest.semitonesAboveRoot;
        }
        return joined;
    }

    /** The least-squares slope of the rows' pitch over time, in cents a second. */
    double slideRate (const Phrase& phrase, const Stretch& stretch, const RowClock& clock)
    {
        const auto count = static_cast<double> (stretch.end - stretch.begin);
        double meanTime = 0.0, meanCents = 0.0;
        for (auto i = stretch.begin; i < stretch.end; ++i)
        {
            meanTime += clock.secondsOf (phrase[i].row) / count;
            meanCents += phrase[i].position * 100.0 / count;
        }
        double covariance = 0.0, variance = 0.0;
        for (auto i = stretch.begin; i < stretch.end; ++i)
        {
            const auto time = clock.secondsOf (phrase[i].row) - meanTime;
            covariance += time * (phrase[i].position * 100.0 - meanCents);
            variance += time * time;
        }
        return variance > 0.0 ? covariance / variance : 0.0;
    }

    bool isNote (const Phrase& phrase, const Stretch& stretch, const RowClock& clock)
    {
        const auto rows = phrase[stretch.end - 1].row - phrase[stretch.begin].row + 1;
        return clock.secondsOf (rows) >= noteRules::shortestNote - 1e-9 &&
               std::fabs (slideRate (phrase, stretch, clock)) < noteRules::slideCentsPerSecond;
    }

    /** A row's deviation from the note's step: its own when that step is its nearest, else
        measured from the step's frequency in the tuning. */
    double centsFromStep (const FrameRow& row, const NoteEvent& note, const AnalysisSettings& settings)
    {
        if (row.nearest->midiNote == note.midiNote)
            return static_cast<double> (row.nearest->cents);
        const auto stepHz =
            yardstickStepFrequency (settings.yardstick, settings.tuning, settings.rootNote, note.semitonesAboveRoot);
        return 1200.0 * std::log2 (static_cast<double> (*row.frequencyHz) / static_cast<double> (stepHz));
    }

    /** The notes of one phrase, each with the cents of its rows gathered beside it. */
    void addNotesOfPhrase (const Phrase& phrase, const RowClock& clock, const AnalysisSettings& settings,
                           std::vector<NoteEvent>& notes, std::vector<std::vector<double>>& cents)
    {
        const auto reachRows = static_cast<int> (std::lround (noteRules::medianReach / clock.secondsPerRow));
        bool noteInPhrase = false;
        for (const auto& stretch : joinWavering (phrase, stretchesOnOneStep (medianReadings (phrase, reachRows))))
        {
            if (! isNote (phrase, stretch, clock))
                continue;
            if (! noteInPhrase || notes.back().midiNote != stretch.midiNote)
            {
                notes.push_back ({ phrase[stretch.begin].row, 0, stretch.midiNote, stretch.semitonesAboveRoot, {} });
                cents.emplace_back();
            }
            noteInPhrase = true;
            notes.back().endFrame = phrase[stretch.end - 1].row + 1;
            for (auto i = stretch.begin; i < stretch.end; ++i)
                cents.back().push_back (centsFromStep (*phrase[i].data, notes.back(), settings));
        }
    }

    /** The loudest level within `reach` blocks before block j (before = true) or after it. */
    float loudestNear (const std::vector<float>& decibels, std::size_t j, std::size_t reach, bool before)
    {
        auto loudest = -std::numeric_limits<float>::infinity();
        const auto first = before ? (j >= reach ? j - reach : 0) : j + 1;
        const auto end = before ? j : std::min (decibels.size(), j + 1 + reach);
        for (auto k = first; k < end; ++k)
            loudest = std::max (loudest, decibels[k]);
        return loudest;
    }
} // namespace

std::vector<double> levelBoundaries (const LevelEnvelope& envelope)
{
    std::vector<double> boundaries;
    const auto& db = envelope.decibels;
    const auto blockSeconds = envelope.secondsPerBlock;
    if (db.empty() || ! (blockSeconds > 0.0))
        return boundaries;

    const auto blocksIn = [&] (double seconds)
    { return static_cast<std::size_t> (std::max (1L, std::lround (seconds / blockSeconds))); };
    const auto reach = blocksIn (noteRules::levelReach);
    const auto dipBlocks = noteRules::repeatDipSeconds / blockSeconds - 1e-9;
    const auto riseBlocks = blocksIn (noteRules::onsetRiseSeconds);
    const auto add = [&] (double seconds)
    {
        if (boundaries.empty() || seconds - boundaries.back() > noteRules::repeatDipSeconds)
            boundaries.push_back (seconds);
    };

    std::size_t dipStart = 0, dipLength = 0;
    for (std::size_t j = 0; j < db.size(); ++j)
    {
        const auto before = loudestNear (db, j, reach, true);
        const auto after = loudestNear (db, j, reach, false);
        if (db[j] <= std::min (before, after) - noteRules::repeatDipDecibels)
        {
            if (dipLength++ == 0)
                dipStart = j;
            continue;
        }
        if (dipLength >= dipBlocks)
            add ((static_cast<double> (dipStart) + 0.5 * static_cast<double> (dipLength)) * blockSeconds);
        dipLength = 0;

        // A fresh onset: a steep rise from the quietest of the last few blocks to near the
        // level the note then holds.
        if (j < riseBlocks)
            continue;
        const auto quietest = std::min_element (db.begin() + static_cast<std::ptrdiff_t> (j - riseBlocks),
                                                db.begin() + static_cast<std::ptrdiff_t> (j));
        if (db[j] - *quietest >= noteRules::onsetRiseDecibels &&
            db[j] >= std::max (db[j], after) - noteRules::onsetPeakDecibels)
            add ((static_cast<double> (quietest - db.begin()) + 0.5) * blockSeconds);
    }
    return boundaries;
}

std::vector<NoteEvent> findNoteEvents (const PitchTrack& track, const AnalysisSettings& settings)
{
    if (! (track.clock.secondsPerRow > 0.0))
        return {};

    std::vector<NoteEvent> notes;
    std::vector<std::vector<double>> cents;
    for (const auto& phrase : phrasesOf (withoutGlitches (pitchedRows (track.rows), track.clock), track))
        addNotesOfPhrase (phrase, track.clock, settings, notes, cents);

    for (std::size_t n = 0; n < notes.size(); ++n)
    {
        notes[n].figures = figuresOf (std::move (cents[n]));
        notes[n].figures.midiNote = notes[n].midiNote;
        notes[n].figures.semitonesAboveRoot = notes[n].semitonesAboveRoot;
    }
    return notes;
}
} // namespace corvane::review
