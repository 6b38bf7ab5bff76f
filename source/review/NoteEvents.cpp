#include "review/NoteEvents.h"

#include "analysis/FrameMeasurements.h"

#include <algorithm>
#include <cmath>

namespace corvane::review
{
namespace
{
    /** A frame with a pitch that counts, and its pitch in semitones on the MIDI scale: its
        nearest step's note plus its deviation from it. */
    struct PitchedFrame
    {
        int frame = 0;
        double position = 0.0;
        const FrameRow* row = nullptr;
    };

    using Phrase = std::vector<PitchedFrame>; // pitched frames between two rests

    /** The scale step a frame is read as being on, from the median of its neighbourhood. */
    struct StepReading
    {
        int midiNote = 0;
        int semitonesAboveRoot = 0;
    };

    /** Consecutive frames of a phrase on one step: [begin, end) in the phrase. */
    struct Stretch
    {
        std::size_t begin = 0, end = 0;
        int midiNote = 0;
        int semitonesAboveRoot = 0;
    };

    std::vector<Phrase> phrasesBetweenRests (const std::vector<FrameRow>& rows, double secondsPerFrame)
    {
        std::vector<Phrase> phrases;
        for (int frame = 0; frame < static_cast<int> (rows.size()); ++frame)
        {
            const auto& row = rows[static_cast<std::size_t> (frame)];
            if (! hasCountablePitch (row))
                continue;
            const auto breakFrames = phrases.empty() ? 0 : frame - phrases.back().back().frame - 1;
            if (phrases.empty() || breakFrames * secondsPerFrame >= noteRules::shortestRest)
                phrases.emplace_back();
            phrases.back().push_back (
                { frame, row.nearest->midiNote + static_cast<double> (row.nearest->cents) / 100.0, &row });
        }
        return phrases;
    }

    /** The frame of [begin, end) whose pitch is the (lower) median of the frames'. */
    const PitchedFrame& medianFrame (const Phrase& phrase, std::size_t begin, std::size_t end)
    {
        std::vector<const PitchedFrame*> frames;
        for (auto i = begin; i < end; ++i)
            frames.push_back (&phrase[i]);
        const auto median = frames.begin() + static_cast<std::ptrdiff_t> ((frames.size() - 1) / 2);
        std::nth_element (frames.begin(), median, frames.end(),
                          [] (auto* a, auto* b) { return a->position < b->position; });
        return **median;
    }

    std::vector<StepReading> medianReadings (const Phrase& phrase, int reachFrames)
    {
        std::vector<StepReading> readings;
        std::size_t first = 0, end = 0;
        for (const auto& frame : phrase)
        {
            while (phrase[first].frame < frame.frame - reachFrames)
                ++first;
            while (end < phrase.size() && phrase[end].frame <= frame.frame + reachFrames)
                ++end;
            // The median is a frame of the neighbourhood, so its nearest step names the reading.
            const auto& median = medianFrame (phrase, first, end);
            readings.push_back ({ median.row->nearest->midiNote, median.row->nearest->semitonesAboveRoot });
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
        const auto medianOf = [&] (const Stretch& s) { return medianFrame (phrase, s.begin, s.end).position; };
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
            const auto& nearest = *medianFrame (phrase, stretch.begin, stretch.end).row->nearest;
            stretch.midiNote = nearest.midiNote;
            stretch.semitonesAboveRoot = nearest.semitonesAboveRoot;
        }
        return joined;
    }

    /** The least-squares slope of the frames' pitch over time, in cents a second. */
    double slideRate (const Phrase& phrase, const Stretch& stretch, double secondsPerFrame)
    {
        const auto count = static_cast<double> (stretch.end - stretch.begin);
        double meanTime = 0.0, meanCents = 0.0;
        for (auto i = stretch.begin; i < stretch.end; ++i)
        {
            meanTime += phrase[i].frame * secondsPerFrame / count;
            meanCents += phrase[i].position * 100.0 / count;
        }
        double covariance = 0.0, variance = 0.0;
        for (auto i = stretch.begin; i < stretch.end; ++i)
        {
            const auto time = phrase[i].frame * secondsPerFrame - meanTime;
            covariance += time * (phrase[i].position * 100.0 - meanCents);
            variance += time * time;
        }
        return variance > 0.0 ? covariance / variance : 0.0;
    }

    bool isNote (const Phrase& phrase, const Stretch& stretch, double secondsPerFrame)
    {
        const auto frames = phrase[stretch.end - 1].frame - phrase[stretch.begin].frame + 1;
        return frames * secondsPerFrame >= noteRules::shortestNote &&
               std::fabs (slideRate (phrase, stretch, secondsPerFrame)) < noteRules::slideCentsPerSecond;
    }

    /** A frame's deviation from the note's step: its own when that step is its nearest, else
        measured from the step's frequency in the tuning. */
    double centsFromStep (const FrameRow& row, const NoteEvent& note, const AnalysisSettings& settings)
    {
        if (row.nearest->midiNote == note.midiNote)
            return static_cast<double> (row.nearest->cents);
        const auto stepHz =
            yardstickStepFrequency (settings.yardstick, settings.tuning, settings.rootNote, note.semitonesAboveRoot);
        return 1200.0 * std::log2 (static_cast<double> (*row.frequencyHz) / static_cast<double> (stepHz));
    }

    /** The notes of one phrase, each with the cents of its frames gathered beside it. */
    void addNotesOfPhrase (const Phrase& phrase, double secondsPerFrame, const AnalysisSettings& settings,
                           std::vector<NoteEvent>& notes, std::vector<std::vector<double>>& cents)
    {
        const auto reachFrames =
            std::max (1, static_cast<int> (std::lround (noteRules::medianReach / secondsPerFrame)));
        bool noteInPhrase = false;
        for (const auto& stretch : joinWavering (phrase, stretchesOnOneStep (medianReadings (phrase, reachFrames))))
        {
            if (! isNote (phrase, stretch, secondsPerFrame))
                continue;
            if (! noteInPhrase || notes.back().midiNote != stretch.midiNote)
            {
                notes.push_back ({ phrase[stretch.begin].frame, 0, stretch.midiNote, stretch.semitonesAboveRoot, {} });
                cents.emplace_back();
            }
            noteInPhrase = true;
            notes.back().endFrame = phrase[stretch.end - 1].frame + 1;
            for (auto i = stretch.begin; i < stretch.end; ++i)
                cents.back().push_back (centsFromStep (*phrase[i].row, notes.back(), settings));
        }
    }
} // namespace

std::vector<NoteEvent> findNoteEvents (const std::vector<FrameRow>& rows, double sampleRate,
                                       const AnalysisSettings& settings)
{
    if (! (sampleRate > 0.0))
        return {};
    const auto secondsPerFrame = frameLength / sampleRate;

    std::vector<NoteEvent> notes;
    std::vector<std::vector<double>> cents;
    for (const auto& phrase : phrasesBetweenRests (rows, secondsPerFrame))
        addNotesOfPhrase (phrase, secondsPerFrame, settings, notes, cents);

    for (std::size_t n = 0; n < notes.size(); ++n)
    {
        notes[n].figures = figuresOf (std::move (cents[n]));
        notes[n].figures.midiNote = notes[n].midiNote;
        notes[n].figures.semitonesAboveRoot = notes[n].semitonesAboveRoot;
    }
    return notes;
}
} // namespace corvane::review
