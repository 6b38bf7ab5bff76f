#pragma once

#include "review/AnalysisSettings.h"
#include "review/FrameRow.h"
#include "review/TakeSummary.h"

#include <vector>

namespace corvane::review
{
/** The rules by which a take is cut into the notes played, in seconds so that they mean the
    same at every sample rate (a frame lasts frameLength / sampleRate: 43 ms at 48 kHz). */
namespace noteRules
{
    /** A break in the pitch shorter than this is a dropout inside a note (a lost frame, a
        glitch in the recording); one this long or longer is a rest that ends the note. */
    inline constexpr double shortestRest = 0.12;

    /** Each frame's pitch is read as the median over the frames this far either side, so that
        vibrato, a lone octave error or a scoop into the note does not move it. */
    inline constexpr double medianReach = 0.09;

    /** Neighbouring stretches on two steps whose median pitches lie less than this apart are one
        note wavering across the border between the steps: a vibrato of +-50 cents on the
        chromatic scale, a note sung near a quarter tone off. Two notes a semitone apart lie
        about 100 cents apart. */
    inline constexpr double sameNoteWithinCents = 60.0;

    /** A note is a stretch on one scale step lasting at least this long. */
    inline constexpr double shortestNote = 0.08;

    /** A stretch on one step whose pitch moves at least this fast (its least-squares slope, in
        cents a second) is the step a slide passes through, not a note. */
    inline constexpr double slideCentsPerSecond = 200.0;
} // namespace noteRules

/** One note as played: where its steady pitch begins and ends, the scale step it was played on,
    and the figures of its frames' deviations from that step. */
struct NoteEvent
{
    int firstFrame = 0; // the frame where the steady pitch begins
    int endFrame = 0;   // one past the note's last frame
    int midiNote = 0;
    int semitonesAboveRoot = 0;
    NoteFigures figures; // over the note's frames that count; midiNote is set as well
};

/** Cuts a take's rows into the notes played, in order of time, following noteRules:
    - only frames with a pitch loud enough to analyse take part; runs of them separated by a rest
      (a break of shortestRest or more) are cut apart, shorter breaks are bridged;
    - each frame's pitch is the median over medianReach either side within its run, and names
      the scale step nearest to it; consecutive frames on one step form a stretch;
    - neighbouring stretches whose median pitches lie less than sameNoteWithinCents apart are
      joined, and a joined stretch is on the step nearest its median pitch;
    - a stretch shorter than shortestNote, or one
      whose pitch slides at slideCentsPerSecond or faster, is not a note (an onset, a slide, a
      glitch) and its frames count for no note;
    - notes on the same step with only such stretches and dropouts between them are one note.
    A note's deviations are measured from its own step in the settings' tuning, so a vibrato
    peak nearer the next step counts as far sharp of this one rather than flat of that. */
std::vector<NoteEvent> findNoteEvents (const std::vector<FrameRow>& rows, double sampleRate,
                                       const AnalysisSettings& settings);
} // namespace corvane::review
