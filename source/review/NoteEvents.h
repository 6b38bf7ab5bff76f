#pragma once

#include "review/AnalysisSettings.h"
#include "review/FrameRow.h"
#include "review/PitchTrack.h"
#include "review/TakeSummary.h"

#include <vector>

namespace corvane::review
{
/** The rules by which a take is cut into the notes played, in seconds so that they mean the
    same at every sample rate and for every track (the review's steps are about 10 ms apart). */
namespace noteRules
{
    /** A break in the pitch shorter than this is a dropout inside a note (a lost step, a
        consonant, a glitch in the recording); one this long or longer is a rest that ends the
        note. */
    inline constexpr double shortestRest = 0.12;

    /** A pitch this short or shorter, more than glitchCents from the pitch on both sides, is a
        glitch: it counts for no note and neither ends nor splits the note around it. */
    inline constexpr double longestGlitch = 0.025;
    inline constexpr double glitchCents = 100.0;

    /** Each step's pitch is read as the median over the steps this far either side, so that a
        lone wrong step or a scoop into the note does not move it. */
    inline constexpr double medianReach = 0.02;

    /** Neighbouring stretches on two steps whose median pitches lie less than this apart are one
        note wavering across the border between the steps: a vibrato of +-50 cents on the
        chromatic scale, a note sung near a quarter tone off. Two notes a semitone apart lie
        about 100 cents apart; two stretches that each hold their pitch (heldWithinCents) and lie
        more than steadyCents apart are two notes however close, a step played at once, which a
        vibrato or a drift never is. */
    inline constexpr double sameNoteWithinCents = 60.0;

    /** A note is a stretch on one scale step lasting at least this long: a note of 60 ms keeps
        about this much of steady pitch once the analysis frames that straddle its edges are
        left out. */
    inline constexpr double shortestNote = 0.035;

    /** A stretch on one step whose pitch moves at least this fast, in cents a second, is the
        step a slide passes through, not a note: both its least-squares slope and the typical
        move from step to step, over its steady core (the steps within steadyCents of its
        median; a vibrato moves at every step but its slope is flat). */
    inline constexpr double slideCentsPerSecond = 200.0;
    inline constexpr double steadyCents = 20.0;

    /** A stretch whose steady core stays within this many cents, within steadyCents of its
        step, is a note held however fast its edges move: a note of a fast run, shorter than the
        analysis frames that reach into its neighbours. */
    inline constexpr double heldWithinCents = 15.0;

    /** The same pitch played again is a new note where the level between the two dips at least
        repeatDipDecibels below both (the loudest level within levelReach on either side) for
        repeatDipSeconds or longer: a breath, a tongued or bowed repeat, a re-sung syllable. */
    inline constexpr double repeatDipDecibels = 6.0;
    inline constexpr double repeatDipSeconds = 0.03;
    inline constexpr double levelReach = 0.15;

    /** The level is the mean square over this long, centred: long enough that a low note's own
        waveform does not make it waver, short enough to see a dip of repeatDipSeconds. */
    inline constexpr double levelWindow = 0.012;

    /** A note begins where its sound does: as far back from its first steady pitch as the level
        stays within soundStartDecibels of the level there, at most soundStartReach and never
        past half way to the note before. */
    inline constexpr double soundStartDecibels = 20.0;
    inline constexpr double soundStartReach = 0.15;

    /** ... or where a fresh onset starts it: the level rises by onsetRiseDecibels or more within
        onsetRiseSeconds, to within onsetPeakDecibels of the loudest level of the next
        levelReach. */
    inline constexpr double onsetRiseDecibels = 9.0;
    inline constexpr double onsetRiseSeconds = 0.03;
    inline constexpr double onsetPeakDecibels = 3.0;

    /** A note begins where its pitch arrives: back over the steps just before it, in no note,
        that already lie within this many cents of its median (the pitch names the note there),
        though the level may still be rising or the pitch still scooping onto its centre. */
    inline constexpr double arrivalCents = 50.0;
} // namespace noteRules

/** One note as played: where it begins and where its steady pitch ends, the scale step it was
    played on, and the figures of its rows' deviations from that step. */
struct NoteEvent
{
    int firstFrame = 0; // the track's row where the note's sound begins
    int endFrame = 0;   // one past the note's last row
    int midiNote = 0;
    int semitonesAboveRoot = 0;
    NoteFigures figures; // over the note's rows that count; midiNote is set as well
};

/** Cuts a take's pitch track into the notes played, in order of time, following noteRules:
    - only rows with a pitch loud enough to analyse take part, but for glitches (a pitch of
      longestGlitch or less far from both sides);
    - runs of them are cut apart at a rest (a break of shortestRest or more, shorter breaks are
      bridged), at a dip in the level between them and at a fresh onset;
    - each row's pitch is the median over medianReach either side within its run, and names
      the scale step nearest to it; consecutive rows on one step form a stretch;
    - neighbouring stretches whose median pitches lie less than sameNoteWithinCents apart are
      joined, but for two held pitches a small step apart, and a joined stretch is on the step
      nearest its median pitch;
    - a stretch shorter than shortestNote, or one whose pitch slides at slideCentsPerSecond or
      faster, is not a note (an onset, a slide, a glitch) and its rows count for no note;
    - notes on the same step with only such stretches and dropouts between them are one note;
    - a note begins where its pitch arrives (arrivalCents), or earlier where its sound does.
    A level boundary parts a phrase only where a note's length of pitch lies before it.
    A note's deviations are measured from its own step in the settings' tuning, so a vibrato
    peak nearer the next step counts as far sharp of this one rather than flat of that. */
std::vector<NoteEvent> findNoteEvents (const PitchTrack& track, const AnalysisSettings& settings);

/** The level of each block of an envelope in decibels, over noteRules::levelWindow around it;
    silentDecibels where there is no sound. Block j covers [j, j + 1) * secondsPerBlock. */
inline constexpr float silentDecibels = -200.0f;
struct LevelCurve
{
    std::vector<float> decibels;
    double secondsPerBlock = 0.0;

    bool isEmpty() const noexcept { return decibels.empty() || ! (secondsPerBlock > 0.0); }
};
LevelCurve levelCurve (const LevelEnvelope& envelope);

/** The moments, in seconds, where the level says a new note begins whatever its pitch: the end
    of each dip and each fresh onset (noteRules), in order of time. */
std::vector<double> levelBoundaries (const LevelCurve& level);
} // namespace corvane::review
