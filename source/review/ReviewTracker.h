#pragma once

#include "review/AnalysisSettings.h"
#include "review/PeriodCandidates.h"
#include "review/PitchTrack.h"
#include "review/TrackGeometry.h"

#include <array>
#include <utility>
#include <vector>

namespace corvane::review
{
/** What the review track's steps found before the path through them is chosen: each step's
    level and candidate periods, and the level envelope's blocks. The steps of a stream cut into
    parts analysed apart, each part starting on a step and a block, join end to end. */
struct TrackSteps
{
    std::vector<FrameRow> levels;
    std::vector<PeriodCandidates> candidates;
    std::vector<float> meanSquares;
};

/** What one step hands the next beyond its frame: the energy and clearest period of the steps
    just before, and whether a ringing tail is being cancelled out of the frames, with the frame
    heard before it began (see ReviewTracker). A part of a stream analysed apart starts from none of it; where one pass
    arrives at the part with some, the part's first steps are analysed again from it. */
struct TailState
{
    /** What a step before heard: its energy and clearest period. */
    struct HeardStep
    {
        double energy = 0.0;
        float lag = 0.0f; // 0 where no period was clear

        bool operator== (const HeardStep& other) const noexcept = default;
    };
    static constexpr int stepsRemembered = 4;
    std::array<HeardStep, stepsRemembered> recentSteps {}; // newest last

    float ringingLag = 0.0f;         // the period that still rings, in samples; 0 where none is cancelled
    std::vector<float> ringingFrame; // the frame heard just before the onset, while it is cancelled
    int cancellingSteps = 0;         // steps left in which it is cancelled
    int stepsUnchangedByTail = 0;
    float heldLag = 0.0f; // the period heard once cancelling changed nothing; 0 until then

    bool operator== (const TailState& other) const noexcept = default;
};

/** The review's own pitch track of a take, made from the stream of the channel the plug-in
    would hear: steps about 10 ms apart, each timed at the centre of its frame, each step's
    candidate periods kept, and the path through them chosen over the whole take once it is all
    read (see TrackPath.h), so that neither a weak fundamental nor a lone glitch moves it an
    octave. Beside it, a level envelope in blocks of a quarter step, from which the notes are
    told apart where the sound dips between them. [one thread at a time] */
class ReviewTracker final
{
public:
    ReviewTracker (const AnalysisSettings& settings, double sampleRate);

    /** Appends samples of the analysed channel. */
    void add (const float* samples, int count);

    /** The track of everything added so far: a step for every whole frame. */
    PitchTrack track() const;

    /** The track of steps joined from the parts of a stream, as track() makes it of the steps
        added here. */
    PitchTrack trackOf (const TrackSteps& joined) const;

    /** Moves out the first stepCount steps and blockCount envelope blocks analysed so far: a
        part of a stream, to be joined with the others (the rest is dropped). */
    TrackSteps takeSteps (std::size_t stepCount, std::size_t blockCount);

    /** Keeps the tail state after every step from now on, for catchUp(). */
    void keepTailStates() noexcept { keepsTailStates = true; }

    /** The tail state after each step analysed since keepTailStates(), as takeSteps() leaves
        them (the first stepCount). */
    std::vector<TailState> takeTailStates (std::size_t stepCount);

    /** A part's steps (analysed from a fresh start, with their tail states as kept), analysed
        again from the state one pass carries into the part, step by step until a step leaves the
        state the fresh analysis left there: from then on, the two are the same. samples: the
        part's, from its first step's frame; history: the frame of samples just before them (the
        one a note beginning at the part's first steps began over), or null for a stream's first
        part. Gives the state after the part's last step. */
    TailState catchUp (const float* history, const float* samples, const TailState& carried, TrackSteps& part,
                       std::vector<TailState>& tailStates);

    const TrackGeometry& geometry() const noexcept { return shape; }

    /** The samples in each of the level envelope's blocks. */
    int envelopeBlockSamples() const noexcept { return envelopeBlockLength; }

private:
    AnalysisSettings settings;
    TrackGeometry shape;
    PeriodFinder finder;

    std::vector<float> pending; // samples not yet past every frame that needs them
    std::vector<PeriodCandidates> candidates;
    std::vector<FrameRow> levels; // each step's level, peak, RMS and clipping

    /** A note that begins while the one before it still rings (a room's reverberation, an
        instrument's release) is heard through that tail too, and the two together may be more
        periodic at a multiple of the new note's period than at the period itself. From such an
        onset (a frame much louder than the one before it, or one that adds a note of another
        pitch to it), the ringing period is cancelled out of the frame (the cancellation model of
        de Cheveigné, "Separation of concurrent harmonic sounds", JASA 1993), and so is the power
        spectrum of the frame heard before the onset (spectral subtraction), and the candidates
        are measured again on what is left of each. */
    TailState tail;
    bool keepsTailStates = false;
    std::vector<TailState> tailStates;   // after each step, when kept
    std::vector<float> cancelled;        // the frame with the ringing period cancelled out
    std::vector<double> ringingSpectrum; // the power spectrum of tail.ringingFrame
    std::vector<double> frameSpectrum;   // the power spectrum of the frame analysed now
    /** The power spectra of the frames of the steps just before, as tail.recentSteps; empty for
        a frame too quiet to analyse. */
    std::array<std::vector<double>, TailState::stepsRemembered> recentSpectra;
    std::vector<float> caughtUp;  // a part's first samples behind the frame before them
    long long pendingStart = 0;   // the stream's sample that pending begins with
    long long nextFrameStart = 0; // the stream's sample that the next frame begins with

    LevelEnvelope envelope;
    int envelopeBlockLength = 0;
    double blockSum = 0.0;
    int blockFill = 0;

    /** The least share of the louder half of a frame's energy that the quieter half must hold
        for the frame to be searched for a period. */
    static constexpr double steadyHalvesRatio = 0.5;

    /** A strength at which a frame's louder half is trusted without the whole frame. */
    static constexpr float clearlyPeriodic = 0.8f;

    /** The least share of the loudest quarter's energy that every quarter of an unsteady frame
        must hold for the frame to be heard whole: below it, a quarter is as good as silent. */
    static constexpr double audibleQuarterShare = 0.0625;

    /** How much louder than the samples just before it a frame is where a note begins. */
    static constexpr double onsetRise = 2.0;

    /** How many steps from such an onset the sound heard before it is taken out at most (about
        a second, in which a large room's ring falls by some 15 dB)... */
    static constexpr int stepsHeardThroughTail = 100;

    /** ...and after how many steps in a row whose likeliest period its cancellation left as it
        was the cancelling stops but where the ring pulls the frame to a multiple of that period. */
    static constexpr int tailForgottenAfter = 6;

    /** before: the frame of samples that ends where this one begins, where there is one. */
    void analyseFrame (const float* frame, const float* before);
    PeriodCandidates candidatesOf (const float* frame, const std::array<double, 4>& quarters) noexcept;

    /** Follows the steps for a note that begins under a ringing tail, and where one does,
        strengthens the candidates that the tail's cancellation shows periodic. */
    void hearThroughTail (const float* frame, const float* before, double energy, PeriodCandidates& found);
    void cancelTail (const float* frame, PeriodCandidates& found) noexcept;

    /** Whether the frame's likeliest period is a multiple of the note heard once cancelling
        changed nothing. */
    bool pulledBelowTheHeldNote (const PeriodCandidates& found) const noexcept;

    /** Whether this frame, whose candidates are `found`, adds a note to what the frame before it
        heard, though no louder. */
    bool addsANote (const float* frame, const PeriodCandidates& found) noexcept;
    InputLevel levelOfFrame (double energy) const noexcept;
    void rememberStep (double energy, const PeriodCandidates& found) noexcept;
    std::array<double, 4> quarterEnergies (const float* frame) const noexcept;

    /** The longest run of a frame's quarters none of which is as good as silent: its first
        quarter and its length in quarters. */
    static std::pair<int, int> soundingQuarters (const std::array<double, 4>& quarters) noexcept;
    void addToEnvelope (const float* samples, int count);
    PitchTrack trackThrough (const std::vector<FrameRow>& stepLevels,
                             const std::vector<PeriodCandidates>& stepCandidates,
                             const std::vector<float>& meanSquares) const;
};
} // namespace corvane::review
