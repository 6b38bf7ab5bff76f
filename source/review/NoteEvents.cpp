#include "review/NoteEvents.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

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
                pitched.push_back (
                    { row, data.nearest->midiNote + static_cast<double> (data.nearest->cents) / 100.0, &data });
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
        const auto near = [&] (std::size_t a, std::size_t b) { return pitched[b].row - pitched[a].row - 1 < restRows; };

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

    /** Whether a phrase lasts long enough to hold a note. */
    bool couldBeANote (const Phrase& phrase, const RowClock& clock)
    {
        return clock.secondsOf (phrase.back().row - phrase.front().row + 1) >= noteRules::shortestNote - 1e-9;
    }

    std::vector<Phrase> phrasesOf (const std::vector<PitchedRow>& pitched, const PitchTrack& track,
                                   const LevelCurve& level)
    {
        const auto boundaries = levelBoundaries (level);
        const auto restRows = noteRules::shortestRest / track.clock.secondsPerRow;
        std::vector<Phrase> phrases;
        auto boundary = boundaries.begin();
        for (const auto& row : pitched)
        {
            auto startsPhrase = phrases.empty() || row.row - phrases.back().back().row - 1 >= restRows;
            // A level boundary between the last row's centre and this one's parts the phrase only
            // where what came before it could be a note: the few steps a note's own attack is
            // heard in before its rise has come are its start, not a phrase of their own.
            const auto centre = track.clock.centreOf (row.row);
            while (boundary != boundaries.end() && *boundary <= centre)
            {
                if (! phrases.empty() && *boundary > track.clock.centreOf (phrases.back().back().row) &&
                    couldBeANote (phrases.back(), track.clock))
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

    /** Whether a stretch holds one pitch, within heldWithinCents but for its first and last rows
        (whose frames reach into its neighbours), for as long as a note lasts. */
    bool holdsItsPitch (const Phrase& phrase, const Stretch& stretch, const RowClock& clock)
    {
        if (stretch.end - stretch.begin < 3 ||
            clock.secondsOf (phrase[stretch.end - 1].row - phrase[stretch.begin].row + 1) <
                noteRules::shortestNote - 1e-9)
            return false;
        const auto [lowest, highest] =
            std::minmax_element (phrase.begin() + static_cast<std::ptrdiff_t> (stretch.begin + 1),
                                 phrase.begin() + static_cast<std::ptrdiff_t> (stretch.end - 1),
                                 [] (const auto& a, const auto& b) { return a.position < b.position; });
        return (highest->position - lowest->position) * 100.0 < noteRules::heldWithinCents;
    }

    /** Two held pitches side by side, each outside the other's steady core, are two notes however
        close: a player who moves from one to the other at once has played a step, whereas a
        vibrato or a drift across the border between two steps never holds still on both sides
        of it. */
    bool isStepBetweenHeldPitches (const Phrase& phrase, const Stretch& before, const Stretch& after, double apartCents,
                                   const RowClock& clock)
    {
        return apartCents > noteRules::steadyCents && holdsItsPitch (phrase, before, clock) &&
               holdsItsPitch (phrase, after, clock);
    }

    /** Joins neighbouring stretches whose median pitches lie less than sameNoteWithinCents
        apart, as one note wavering across the border between two steps, and names each joined
        stretch by the step nearest its median pitch. */
    std::vector<Stretch> joinWavering (const Phrase& phrase, const std::vector<Stretch>& stretches,
                                       const RowClock& clock)
    {
        const auto medianOf = [&] (const Stretch& s) { return medianRow (phrase, s.begin, s.end).position; };
        std::vector<Stretch> joined;
        for (const auto& stretch : stretches)
        {
            const auto apart = joined.empty() ? 0.0 : std::fabs (medianOf (joined.back()) - medianOf (stretch)) * 100.0;
            if (! joined.empty() && apart < noteRules::sameNoteWithinCents &&
                ! isStepBetweenHeldPitches (phrase, joined.back(), stretch, apart, clock))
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

    /** The rows of a stretch that belong to its pitch: all but those more than glitchCents from
        its median, which a median reading carries along at a note's edge. */
    std::vector<const PitchedRow*> rowsOfPitch (const Phrase& phrase, const Stretch& stretch)
    {
        const auto median = medianRow (phrase, stretch.begin, stretch.end).position;
        std::vector<const PitchedRow*> rows;
        for (auto i = stretch.begin; i < stretch.end; ++i)
            if (std::fabs (phrase[i].position - median) * 100.0 <= noteRules::glitchCents)
                rows.push_back (&phrase[i]);
        return rows;
    }

    /** The least-squares slope of the rows' pitch over time, in cents a second. */
    double slideRate (const std::vector<const PitchedRow*>& rows, const RowClock& clock)
    {
        const auto count = static_cast<double> (rows.size());
        double meanTime = 0.0, meanCents = 0.0;
        for (const auto* row : rows)
        {
            meanTime += clock.secondsOf (row->row) / count;
            meanCents += row->position * 100.0 / count;
        }
        double covariance = 0.0, variance = 0.0;
        for (const auto* row : rows)
        {
            const auto time = clock.secondsOf (row->row) - meanTime;
            covariance += time * (row->position * 100.0 - meanCents);
            variance += time * time;
        }
        return variance > 0.0 ? covariance / variance : 0.0;
    }

    /** The (lower) median of how fast the pitch moves from each row to the next, in cents a second. */
    double typicalMotion (const std::vector<const PitchedRow*>& rows, const RowClock& clock)
    {
        std::vector<double> rates;
        for (std::size_t i = 1; i < rows.size(); ++i)
            rates.push_back (std::fabs (rows[i]->position - rows[i - 1]->position) * 100.0 /
                             clock.secondsOf (rows[i]->row - rows[i - 1]->row));
        if (rates.empty())
            return 0.0;
        const auto middle = rates.begin() + static_cast<std::ptrdiff_t> ((rates.size() - 1) / 2);
        std::nth_element (rates.begin(), middle, rates.end());
        return *middle;
    }

    /** Whether the pitch holds still, from one row to the next, anywhere: moving at less than
        half the slide rate. */
    bool pauses (const std::vector<const PitchedRow*>& rows, const RowClock& clock)
    {
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (std::fabs (rows[i]->position - rows[i - 1]->position) * 100.0 <
                0.5 * noteRules::slideCentsPerSecond * clock.secondsOf (rows[i]->row - rows[i - 1]->row))
                return true;
        return false;
    }

    /** Whether the rows hold one pitch near the step they are on, as a short note of a fast run
        does between the steps it shares with its neighbours (a vibrato's crest also stays
        within a few cents for a while, but half way between two steps). */
    bool holdsAStep (const std::vector<const PitchedRow*>& core, int midiNote)
    {
        const auto [lowest, highest] =
            std::minmax_element (core.begin(), core.end(), [] (auto* a, auto* b) { return a->position < b->position; });
        const auto middle = 0.5 * ((*lowest)->position + (*highest)->position);
        return ((*highest)->position - (*lowest)->position) * 100.0 < noteRules::heldWithinCents &&
               std::fabs (middle - midiNote) * 100.0 <= noteRules::steadyCents;
    }

    /** A glide moves at every step, so its overall slope and its typical step are fast and it
        never holds still; a short note's slope may be steep where its edges lean towards its
        neighbours, but it holds its step between them, and a vibrato moves fast at every step
        but goes nowhere. */
    bool isSlide (const std::vector<const PitchedRow*>& core, const RowClock& clock, int midiNote)
    {
        return std::fabs (slideRate (core, clock)) >= noteRules::slideCentsPerSecond &&
               typicalMotion (core, clock) >= noteRules::slideCentsPerSecond && ! pauses (core, clock) &&
               ! holdsAStep (core, midiNote);
    }

    /** The rows that lie within steadyCents of the rows' median: a short note's own pitch, without
        the steps whose frames it shares with its neighbours, which lean towards them. */
    std::vector<const PitchedRow*> steadyCore (const std::vector<const PitchedRow*>& rows)
    {
        auto sorted = rows;
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t> ((sorted.size() - 1) / 2);
        std::nth_element (sorted.begin(), middle, sorted.end(),
                          [] (auto* a, auto* b) { return a->position < b->position; });
        const auto median = (*middle)->position;
        std::vector<const PitchedRow*> core;
        for (const auto* row : rows)
            if (std::fabs (row->position - median) * 100.0 <= noteRules::steadyCents)
                core.push_back (row);
        return core;
    }

    bool isNote (const std::vector<const PitchedRow*>& rows, const RowClock& clock, int midiNote)
    {
        if (rows.empty())
            return false;
        const auto span = rows.back()->row - rows.front()->row + 1;
        const auto core = steadyCore (rows);
        return clock.secondsOf (span) >= noteRules::shortestNote - 1e-9 &&
               ! isSlide (core.size() >= 2 ? core : rows, clock, midiNote);
    }

    /** A row's deviation from the note's step: its own when that step is its nearest, else
        measured from the step's frequency in the tuning. */
    double centsFromStep (const FrameRow& row, const NoteEvent& note, const AnalysisSettings& settings)
    {
        if (row.nearest->midiNote == note.midiNote)
            return static_cast<double> (row.nearest->cents);
        const auto stepHz = yardstickStepFrequency (settings.yardstick, settings.tuningSystem, settings.rootNote,
                                                    note.semitonesAboveRoot);
        return 1200.0 * std::log2 (static_cast<double> (*row.frequencyHz) / static_cast<double> (stepHz));
    }

    /** The notes of one phrase, each with the cents of its rows gathered beside it. */
    void addNotesOfPhrase (const Phrase& phrase, const RowClock& clock, const AnalysisSettings& settings,
                           std::vector<NoteEvent>& notes, std::vector<std::vector<double>>& cents)
    {
        const auto reachRows = static_cast<int> (std::lround (noteRules::medianReach / clock.secondsPerRow));
        bool noteInPhrase = false;
        for (const auto& stretch :
             joinWavering (phrase, stretchesOnOneStep (medianReadings (phrase, reachRows)), clock))
        {
            const auto rows = rowsOfPitch (phrase, stretch);
            if (! isNote (rows, clock, stretch.midiNote))
                continue;
            if (! noteInPhrase || notes.back().midiNote != stretch.midiNote)
            {
                notes.push_back ({ rows.front()->row, 0, stretch.midiNote, stretch.semitonesAboveRoot, {} });
                cents.emplace_back();
            }
            noteInPhrase = true;
            notes.back().endFrame = rows.back()->row + 1;
            for (const auto* row : rows)
                cents.back().push_back (centsFromStep (*row->data, notes.back(), settings));
        }
    }

    /** For each block j, the loudest level within `reach` blocks before it (-infinity for the
        first), kept in one pass: the blocks that could still be the loudest, louder each than
        the ones after it. */
    std::vector<float> loudestBefore (const std::vector<float>& decibels, std::size_t reach)
    {
        std::vector<float> loudest (decibels.size(), -std::numeric_limits<float>::infinity());
        std::deque<std::size_t> contenders;
        for (std::size_t j = 0; j < decibels.size(); ++j)
        {
            while (! contenders.empty() && contenders.front() + reach < j)
                contenders.pop_front();
            if (! contenders.empty())
                loudest[j] = decibels[contenders.front()];
            while (! contenders.empty() && decibels[contenders.back()] <= decibels[j])
                contenders.pop_back();
            contenders.push_back (j);
        }
        return loudest;
    }

    /** For each block j, the loudest level within `reach` blocks after it. */
    std::vector<float> loudestAfter (const std::vector<float>& decibels, std::size_t reach)
    {
        auto loudest = loudestBefore (std::vector<float> (decibels.rbegin(), decibels.rend()), reach);
        std::reverse (loudest.begin(), loudest.end());
        return loudest;
    }
} // namespace

LevelCurve levelCurve (const LevelEnvelope& envelope)
{
    const auto& squares = envelope.meanSquares;
    LevelCurve level { std::vector<float> (squares.size()), envelope.secondsPerBlock };
    auto& decibels = level.decibels;
    if (level.isEmpty())
        return level;
    const auto half = static_cast<std::size_t> (std::lround (0.5 * noteRules::levelWindow / envelope.secondsPerBlock));
    double sum = 0.0;
    std::size_t first = 0, end = 0;
    for (std::size_t j = 0; j < squares.size(); ++j)
    {
        for (; end < std::min (squares.size(), j + half + 1); ++end)
            sum += static_cast<double> (squares[end]);
        for (; first + half < j; ++first)
            sum -= static_cast<double> (squares[first]);
        const auto mean = std::max (0.0, sum / static_cast<double> (end - first));
        decibels[j] = mean > 1e-20 ? static_cast<float> (10.0 * std::log10 (mean)) : silentDecibels;
    }
    return level;
}

std::vector<double> levelBoundaries (const LevelCurve& level)
{
    std::vector<double> boundaries;
    const auto& db = level.decibels;
    const auto blockSeconds = level.secondsPerBlock;
    if (level.isEmpty())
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

    const auto loudestBeforeBlock = loudestBefore (db, reach);
    const auto loudestAfterBlock = loudestAfter (db, reach);
    std::size_t dipStart = 0, dipLength = 0;
    for (std::size_t j = 0; j < db.size(); ++j)
    {
        const auto before = loudestBeforeBlock[j];
        const auto after = loudestAfterBlock[j];
        if (static_cast<double> (db[j]) <=
            static_cast<double> (std::min (before, after)) - noteRules::repeatDipDecibels)
        {
            if (dipLength++ == 0)
                dipStart = j;
            continue;
        }
        // The new note begins where the dip ends: what sounds in the dip (a release, a room's
        // tail) is still the note before.
        if (static_cast<double> (dipLength) >= dipBlocks)
            add (static_cast<double> (dipStart + dipLength) * blockSeconds);
        dipLength = 0;

        // A fresh onset: a steep rise from the quietest of the last few blocks to near the
        // level the note then holds. The boundary lies where the rise has come, so that what
        // sounded before it (a release, a room's tail) stays with the note before; the new
        // note's start is found back through its attack later.
        if (j < riseBlocks)
            continue;
        const auto quietest = std::min_element (db.begin() + static_cast<std::ptrdiff_t> (j - riseBlocks),
                                                db.begin() + static_cast<std::ptrdiff_t> (j));
        if (static_cast<double> (db[j] - *quietest) >= noteRules::onsetRiseDecibels &&
            static_cast<double> (db[j]) >= static_cast<double> (std::max (db[j], after)) - noteRules::onsetPeakDecibels)
            add (static_cast<double> (j) * blockSeconds);
    }
    return boundaries;
}

namespace
{
    /** The block of the level that a row of the track is centred in. */
    std::size_t blockOf (int row, const PitchTrack& track, const LevelCurve& level)
    {
        return static_cast<std::size_t> (std::max (0.0, track.clock.centreOf (row) / level.secondsPerBlock));
    }

    /** A note's loudest block of the envelope, and its level. */
    struct Loudest
    {
        std::size_t block = 0;
        float decibels = silentDecibels;
    };

    Loudest loudestOf (const NoteEvent& note, const PitchTrack& track, const LevelCurve& level)
    {
        const auto& db = level.decibels;
        Loudest loudest;
        const auto last = std::min (blockOf (note.endFrame - 1, track, level), db.size() - 1);
        for (auto block = std::min (blockOf (note.firstFrame, track, level), last); block <= last; ++block)
            if (db[block] > loudest.decibels)
                loudest = { block, db[block] };
        return loudest;
    }

    /** Joins notes on one step that the level did not part: where it does not dip
        repeatDipDecibels below both between where each is loudest, one is the other's attack,
        release or a room's tail, cut off at a level boundary inside it, not a note played again. */
    void joinTails (std::vector<NoteEvent>& notes, std::vector<std::vector<double>>& cents, const PitchTrack& track,
                    const LevelCurve& level)
    {
        const auto& db = level.decibels;
        if (level.isEmpty())
            return;
        const auto restRows = noteRules::shortestRest / track.clock.secondsPerRow;
        for (std::size_t n = 1; n < notes.size();)
        {
            auto& before = notes[n - 1];
            const auto& after = notes[n];
            if (after.midiNote != before.midiNote || after.firstFrame - before.endFrame >= restRows)
            {
                ++n;
                continue;
            }
            const auto early = loudestOf (before, track, level), late = loudestOf (after, track, level);
            auto dip = -silentDecibels;
            for (auto block = early.block; block <= late.block; ++block)
                dip = std::min (dip, db[block]);
            if (static_cast<double> (dip) <=
                static_cast<double> (std::min (early.decibels, late.decibels)) - noteRules::repeatDipDecibels)
            {
                ++n;
                continue;
            }
            before.endFrame = after.endFrame;
            cents[n - 1].insert (cents[n - 1].end(), cents[n].begin(), cents[n].end());
            notes.erase (notes.begin() + static_cast<std::ptrdiff_t> (n));
            cents.erase (cents.begin() + static_cast<std::ptrdiff_t> (n));
        }
    }

    /** A row's pitch in semitones on the MIDI scale, when it has one that counts. */
    std::optional<double> pitchOf (const FrameRow& row)
    {
        if (! hasCountablePitch (row))
            return std::nullopt;
        return row.nearest->midiNote + static_cast<double> (row.nearest->cents) / 100.0;
    }

    /** The median pitch of a note's rows. */
    double medianPitchOf (const NoteEvent& note, const PitchTrack& track)
    {
        std::vector<double> pitches;
        for (auto row = note.firstFrame; row < note.endFrame; ++row)
            if (const auto pitch = pitchOf (track.rows[static_cast<std::size_t> (row)]))
                pitches.push_back (*pitch);
        const auto middle = pitches.begin() + static_cast<std::ptrdiff_t> ((pitches.size() - 1) / 2);
        std::nth_element (pitches.begin(), middle, pitches.end());
        return *middle;
    }

    /** Moves each note's start back over the steps just before it that belong to no note and
        already lie within arrivalCents of its pitch: a note begins where its pitch arrives, though
        the level may still be rising out of a dip, or the pitch still scooping onto its centre.
        A note on the step of the note before is left where the level parted the two. */
    void startNotesWhereTheirPitchArrives (std::vector<NoteEvent>& notes, const PitchTrack& track)
    {
        for (std::size_t n = 0; n < notes.size(); ++n)
        {
            auto& note = notes[n];
            if (n > 0 && notes[n - 1].midiNote == note.midiNote)
                continue;
            const auto earliest = n > 0 ? notes[n - 1].endFrame : 0;
            const auto pitch = medianPitchOf (note, track);
            while (note.firstFrame > earliest)
            {
                const auto before = pitchOf (track.rows[static_cast<std::size_t> (note.firstFrame - 1)]);
                if (! before || std::fabs (*before - pitch) * 100.0 > noteRules::arrivalCents)
                    break;
                --note.firstFrame;
            }
        }
    }

    /** Moves each note's start back from its first steady pitch to where its sound begins
        (noteRules::soundStartDecibels): a soft attack, or a frame that a note starts within, has
        no steady pitch yet but is part of the note. */
    void startNotesWithTheirSound (std::vector<NoteEvent>& notes, const PitchTrack& track, const LevelCurve& level)
    {
        // How much louder a block may be than the one after it and still be part of the rise:
        // the level of a sound without a pitch before the note (noise, a chord) wavers more.
        constexpr float attackWobbleDecibels = 0.5f;
        const auto& db = level.decibels;
        const auto blockSeconds = level.secondsPerBlock;
        const auto& clock = track.clock;
        if (level.isEmpty())
            return;
        double previousEnd = 0.0;
        for (auto& note : notes)
        {
            // Back over the rows without a pitch before it, no further.
            auto unpitchedFrom = note.firstFrame;
            while (unpitchedFrom > 0 && ! hasCountablePitch (track.rows[static_cast<std::size_t> (unpitchedFrom - 1)]))
                --unpitchedFrom;
            const auto pitchStart = clock.startOf (note.firstFrame);
            const auto earliest = std::max ({ 0.0, 0.5 * (previousEnd + pitchStart), clock.startOf (unpitchedFrom),
                                              pitchStart - noteRules::soundStartReach });
            auto block = std::min (db.size() - 1, static_cast<std::size_t> (std::max (0.0, pitchStart / blockSeconds)));
            const auto reference = db[block];
            const auto floor = reference - static_cast<float> (noteRules::soundStartDecibels);
            // An attack rises to the note: back through it the level only falls, to the floor.
            while (block > 0 && static_cast<double> (block - 1) * blockSeconds >= earliest && db[block - 1] >= floor &&
                   db[block - 1] <= db[block] + attackWobbleDecibels)
                --block;
            previousEnd = clock.startOf (note.endFrame);
            // Only a rise of some size is an attack; a level that holds before the pitch is
            // another sound (noise, a chord), not the start of this note.
            if (db[block] > reference - static_cast<float> (noteRules::repeatDipDecibels))
                continue;
            const auto soundStart = static_cast<double> (block) * blockSeconds;
            const auto row = static_cast<int> (std::lround ((soundStart - clock.originSeconds) / clock.secondsPerRow));
            note.firstFrame = std::clamp (row, 0, note.firstFrame);
        }
    }
} // namespace

std::vector<NoteEvent> findNoteEvents (const PitchTrack& track, const AnalysisSettings& settings)
{
    if (! (track.clock.secondsPerRow > 0.0))
        return {};

    std::vector<NoteEvent> notes;
    std::vector<std::vector<double>> cents;
    // The level is read once, for the boundaries between phrases, the joins and the notes' starts.
    const auto level = levelCurve (track.envelope);
    for (const auto& phrase : phrasesOf (withoutGlitches (pitchedRows (track.rows), track.clock), track, level))
        addNotesOfPhrase (phrase, track.clock, settings, notes, cents);
    joinTails (notes, cents, track, level);

    for (std::size_t n = 0; n < notes.size(); ++n)
    {
        notes[n].figures = figuresOf (std::move (cents[n]));
        notes[n].figures.midiNote = notes[n].midiNote;
        notes[n].figures.semitonesAboveRoot = notes[n].semitonesAboveRoot;
    }
    startNotesWhereTheirPitchArrives (notes, track);
    startNotesWithTheirSound (notes, track, level);
    return notes;
}
} // namespace corvane::review
