#include "review/ReviewTracker.h"

#include "review/TrackPath.h"

#include "analysis/FrameMeasurements.h"
#include "theory/NearestNote.h"

#include <algorithm>
#include <cmath>

namespace corvane::review
{
namespace
{
    float strongestOf (const PeriodCandidates& found) noexcept
    {
        return found.count > 0 ? found.candidates[0].strength : 0.0f;
    }
} // namespace

ReviewTracker::ReviewTracker (const AnalysisSettings& settingsToUse, double sampleRate)
    : settings (settingsToUse)
    , shape (TrackGeometry::at (sampleRate, settings.highestNote))
    , finder (shape)
    , cancelled (static_cast<std::size_t> (std::max (0, shape.frameLength)))
    , envelopeBlockLength (std::max (1, shape.hop / 4))
{
    envelope.secondsPerBlock = shape.isEmpty() ? 0.0 : envelopeBlockLength / sampleRate;
}

void ReviewTracker::add (const float* samples, int count)
{
    if (shape.isEmpty() || count <= 0)
        return;
    addToEnvelope (samples, count);
    pending.insert (pending.end(), samples, samples + count);

    // The frame before each one is kept too: a note that begins is heard beside what it began over.
    const auto frameLength = static_cast<long long> (shape.frameLength);
    const auto pendingEnd = pendingStart + static_cast<long long> (pending.size());
    for (; pendingEnd - nextFrameStart >= frameLength; nextFrameStart += shape.hop)
    {
        const auto* frame = pending.data() + (nextFrameStart - pendingStart);
        analyseFrame (frame, nextFrameStart - pendingStart >= frameLength ? frame - frameLength : nullptr);
    }
    const auto dropped = std::max (0LL, nextFrameStart - frameLength - pendingStart);
    pending.erase (pending.begin(), pending.begin() + static_cast<std::ptrdiff_t> (dropped));
    pendingStart += dropped;
}

void ReviewTracker::addToEnvelope (const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
    {
        blockSum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
        if (++blockFill < envelopeBlockLength)
            continue;
        envelope.meanSquares.push_back (static_cast<float> (blockSum / envelopeBlockLength));
        blockSum = 0.0;
        blockFill = 0;
    }
}

InputLevel ReviewTracker::levelOfFrame (double energy) const noexcept
{
    // The level gate of the plug-in's frames, for a frame of any length: a tone loud enough for
    // the plug-in is loud enough here.
    return inputLevelOf (energy * frameLength / shape.frameLength);
}

void ReviewTracker::analyseFrame (const float* frame, const float* before)
{
    const auto quarters = quarterEnergies (frame);
    const auto energy = quarters[0] + quarters[1] + quarters[2] + quarters[3];
    FrameRow level;
    level.level = levelOfFrame (energy);

    // Peak, RMS and clipping of the step's own stretch: the hop around the frame's centre.
    const auto* middle = frame + (shape.frameLength - shape.hop) / 2;
    double squares = 0.0;
    for (int i = 0; i < shape.hop; ++i)
    {
        level.peak = std::max (level.peak, std::fabs (middle[i]));
        squares += static_cast<double> (middle[i]) * static_cast<double> (middle[i]);
    }
    level.rms = static_cast<float> (std::sqrt (squares / shape.hop));
    level.clipping = level.peak >= clippingThreshold;

    levels.push_back (level);
    PeriodCandidates found;
    frameSpectrum.clear();
    if (level.level == InputLevel::loudEnough)
    {
        found = candidatesOf (frame, quarters);
        if (frameSpectrum.empty())
            finder.powerSpectrumOf (frame, shape.frameLength, frameSpectrum);
        hearThroughTail (frame, before, energy, found);
    }
    rememberStep (energy, found);
    candidates.push_back (found);
    if (keepsTailStates)
        tailStates.push_back (tail);
}

void ReviewTracker::rememberStep (double energy, const PeriodCandidates& found) noexcept
{
    auto& recent = tail.recentSteps;
    std::rotate (recent.begin(), recent.begin() + 1, recent.end());
    const auto clear = found.count > 0 && found.candidates[0].strength >= clearlyPeriodic;
    recent.back() = { energy, clear ? found.candidates[0].lag : 0.0f };
    std::rotate (recentSpectra.begin(), recentSpectra.begin() + 1, recentSpectra.end());
    std::swap (recentSpectra.back(), frameSpectrum);
}

bool ReviewTracker::addsANote (const float* frame, const PeriodCandidates& found) noexcept
{
    // A note may begin without the sound growing louder, as a legato step does: where the frame's
    // likeliest period is no longer the one heard before (nor within a semitone of a multiple or
    // a part of it), as much of the frame's power is new as a frame twice as loud would hold,
    // and what is new has a clear period of its own, unrelated to the one heard before as well
    // (a partial that a vibrato carries into a formant, an ensemble's beating or a noise's
    // wavering adds power but no new note).
    const auto& heardBefore = tail.recentSteps.front();
    if (found.count == 0 || sameNote (found.candidates[0].lag, heardBefore.lag))
        return false;
    const auto& spectrumBefore = recentSpectra.front();
    if (spectrumBefore.size() != frameSpectrum.size() ||
        newPowerShare (frameSpectrum, spectrumBefore) < 1.0 - 1.0 / onsetRise)
        return false;
    const auto added = finder.findNewIn (frame, shape.frameLength, spectrumBefore);
    return added.count > 0 && added.candidates[0].strength >= clearlyPeriodic &&
           ! periodsRelated (added.candidates[0].lag, heardBefore.lag);
}

void ReviewTracker::hearThroughTail (const float* frame, const float* before, double energy, PeriodCandidates& found)
{
    // The oldest step remembered analysed the samples just before this frame's: where this frame
    // is much louder and that one held a clear period, a note begins over what that one heard.
    const auto& heardBefore = tail.recentSteps.front();
    const auto free = tail.cancellingSteps == 0 || tail.heldLag > 0.0f;
    if (free && heardBefore.lag > 0.0f && before != nullptr &&
        (energy >= onsetRise * heardBefore.energy || addsANote (frame, found)))
    {
        tail.ringingLag = heardBefore.lag;
        tail.cancellingSteps = stepsHeardThroughTail;
        tail.stepsUnchangedByTail = 0;
        tail.heldLag = 0.0f;
        tail.ringingFrame.assign (before, before + shape.frameLength);
        ringingSpectrum = recentSpectra.front();
    }
    if (tail.cancellingSteps == 0)
        return;
    --tail.cancellingSteps;
    if (found.count > 0 && (tail.heldLag == 0.0f || pulledBelowTheHeldNote (found)))
    {
        const auto heardBeforeCancelling = found.candidates[0].lag;
        if (tail.heldLag == 0.0f)
            cancelTail (frame, found);
        else
            strengthenWith (found, finder.findNewIn (frame, shape.frameLength, ringingSpectrum), 0.0);
        // Once the tail no longer changes which period is likeliest, the note it was taken out
        // for is heard on its own: from then on it is taken out only where the frame's likeliest
        // period falls to a multiple of that note's, as the ring and the note together can make it.
        if (tail.heldLag == 0.0f)
        {
            const auto unchanged = found.candidates[0].lag == heardBeforeCancelling;
            tail.stepsUnchangedByTail = unchanged ? tail.stepsUnchangedByTail + 1 : 0;
            if (tail.stepsUnchangedByTail >= tailForgottenAfter)
            {
                // A stretch set off by a note's own rise has no other note ringing under it.
                if (sameNote (found.candidates[0].lag, tail.ringingLag))
                    tail.cancellingSteps = 0;
                else
                    tail.heldLag = found.candidates[0].lag;
            }
        }
    }
    // A stretch that has ended leaves nothing behind: the next onset sets all of it anew, and a
    // part of a stream analysed apart then meets one pass's state as soon as their steps agree.
    if (tail.cancellingSteps == 0)
    {
        tail.ringingLag = 0.0f;
        tail.stepsUnchangedByTail = 0;
        tail.heldLag = 0.0f;
        tail.ringingFrame.clear();
    }
}

bool ReviewTracker::pulledBelowTheHeldNote (const PeriodCandidates& found) const noexcept
{
    const auto likeliest = static_cast<double> (found.candidates[0].lag);
    const auto held = static_cast<double> (tail.heldLag);
    return likeliest > 1.5 * held && periodsRelated (likeliest, held);
}

void ReviewTracker::cancelTail (const float* frame, PeriodCandidates& found) noexcept
{
    // Each sample less the one a ringing period before it, read between samples linearly: the
    // ringing sound cancels, and a note of another period keeps it.
    const auto delay = static_cast<double> (tail.ringingLag);
    const auto whole = static_cast<int> (std::ceil (delay));
    const auto share = static_cast<float> (whole - delay);
    const auto length = shape.frameLength - whole;
    for (int i = 0; i < length; ++i)
    {
        const auto delayed = (1.0f - share) * frame[i] + share * frame[i + 1];
        cancelled[static_cast<std::size_t> (i)] = frame[i + whole] - delayed;
    }
    strengthenWith (found, finder.find (cancelled.data(), length), delay);
    // Cancelling one period cancels every note whose period divides it: a note that is a
    // harmonic of the chord that rings is heard through what it adds to the frame's spectrum.
    strengthenWith (found, finder.findNewIn (frame, shape.frameLength, ringingSpectrum), 0.0);
}

PeriodCandidates ReviewTracker::candidatesOf (const float* frame, const std::array<double, 4>& quarters) noexcept
{
    // Pairs of samples a lag apart that reach into a silence weigh on the longer lags and pull
    // the pitch sharp, by up to 20 cents in a frame that a note stops within. Such a frame is
    // heard through its louder half alone, where that half is steady itself and holds the pitch
    // clearly (a low note's period may be too long for it).
    const auto steady = [] (double a, double b) { return std::min (a, b) >= steadyHalvesRatio * std::max (a, b); };
    const auto first = quarters[0] + quarters[1], second = quarters[2] + quarters[3];
    if (steady (first, second))
        return finder.find (frame, shape.frameLength, &frameSpectrum);
    const auto firstIsLouder = first > second;
    PeriodCandidates inLouderHalf;
    if (firstIsLouder ? steady (quarters[0], quarters[1]) : steady (quarters[2], quarters[3]))
    {
        inLouderHalf = finder.find (firstIsLouder ? frame : frame + shape.frameLength / 2, shape.frameLength / 2);
        if (strongestOf (inLouderHalf) >= clearlyPeriodic)
            return inLouderHalf;
    }
    // A loudness that wavers within the frame, as a bow's or a breath's does, but never falls
    // silent, leaves every pair of samples a lag apart sounding: the quarters that sound, side
    // by side, are heard together, the whole frame if none is silent.
    const auto [firstQuarter, quarterCount] = soundingQuarters (quarters);
    const auto quarterLength = shape.frameLength / 4;
    if (quarterCount == 2 && inLouderHalf.count == 0)
    {
        auto inTwo = finder.find (frame + firstQuarter * quarterLength, 2 * quarterLength);
        if (strongestOf (inTwo) >= clearlyPeriodic)
            return inTwo;
    }
    if (quarterCount < 3)
        return inLouderHalf;
    auto inSoundingPart = finder.find (frame + firstQuarter * quarterLength, quarterCount * quarterLength);
    return strongestOf (inSoundingPart) > strongestOf (inLouderHalf) ? inSoundingPart : inLouderHalf;
}

std::pair<int, int> ReviewTracker::soundingQuarters (const std::array<double, 4>& quarters) noexcept
{
    const auto loudest = *std::max_element (quarters.begin(), quarters.end());
    const auto sounds = [&] (int q) { return quarters[static_cast<std::size_t> (q)] >= audibleQuarterShare * loudest; };
    std::pair<int, int> longest { 0, 0 };
    for (int first = 0; first < 4; ++first)
    {
        int count = 0;
        while (first + count < 4 && sounds (first + count))
            ++count;
        if (count > longest.second)
            longest = { first, count };
    }
    return longest;
}

std::array<double, 4> ReviewTracker::quarterEnergies (const float* frame) const noexcept
{
    std::array<double, 4> energies {};
    const auto quarter = shape.frameLength / 4;
    for (std::size_t q = 0; q < energies.size(); ++q)
    {
        const auto* samples = frame + static_cast<std::ptrdiff_t> (q) * quarter;
        // Four sums side by side, so that no addition waits on the one before it.
        std::array<double, 4> sums {};
        int i = 0;
        for (; i + 4 <= quarter; i += 4)
            for (std::size_t k = 0; k < sums.size(); ++k)
            {
                const auto sample = static_cast<double> (samples[i + static_cast<int> (k)]);
                sums[k] += sample * sample;
            }
        for (; i < quarter; ++i)
            sums[0] += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
        energies[q] = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }
    return energies;
}

PitchTrack ReviewTracker::track() const
{
    return trackThrough (levels, candidates, envelope.meanSquares);
}

PitchTrack ReviewTracker::trackOf (const TrackSteps& joined) const
{
    return trackThrough (joined.levels, joined.candidates, joined.meanSquares);
}

TrackSteps ReviewTracker::takeSteps (std::size_t stepCount, std::size_t blockCount)
{
    TrackSteps taken;
    taken.levels = std::move (levels);
    taken.candidates = std::move (candidates);
    taken.meanSquares = std::move (envelope.meanSquares);
    taken.levels.resize (std::min (stepCount, taken.levels.size()));
    taken.candidates.resize (taken.levels.size());
    taken.meanSquares.resize (std::min (blockCount, taken.meanSquares.size()));
    levels.clear();
    candidates.clear();
    envelope.meanSquares.clear();
    return taken;
}

std::vector<TailState> ReviewTracker::takeTailStates (std::size_t stepCount)
{
    auto taken = std::move (tailStates);
    taken.resize (std::min (stepCount, taken.size()));
    tailStates.clear();
    return taken;
}

TailState ReviewTracker::catchUp (const float* history, const float* samples, const TailState& carried,
                                  TrackSteps& part, std::vector<TailState>& partTailStates)
{
    if (carried == TailState {} || part.candidates.empty())
        return partTailStates.empty() ? carried : partTailStates.back();

    tail = carried;
    if (! tail.ringingFrame.empty())
        finder.powerSpectrumOf (tail.ringingFrame.data(), shape.frameLength, ringingSpectrum);
    // The part's samples behind the frame before them, so that every frame has the one before,
    // and the spectra of the steps before the part, as one pass has them.
    const auto frameLength = static_cast<std::size_t> (shape.frameLength);
    const auto hop = static_cast<std::size_t> (shape.hop);
    if (history != nullptr)
        caughtUp.assign (history, history + frameLength);
    else
        caughtUp.assign (frameLength, 0.0f);
    caughtUp.insert (caughtUp.end(), samples, samples + (part.candidates.size() - 1) * hop + frameLength);
    for (std::size_t step = 0; step < recentSpectra.size(); ++step)
    {
        const auto* frame = caughtUp.data() + step * hop;
        const auto quarters = quarterEnergies (frame);
        recentSpectra[step].clear();
        if (history != nullptr &&
            levelOfFrame (quarters[0] + quarters[1] + quarters[2] + quarters[3]) == InputLevel::loudEnough)
            finder.powerSpectrumOf (frame, shape.frameLength, recentSpectra[step]);
    }
    const auto wasKeeping = std::exchange (keepsTailStates, false);
    for (std::size_t step = 0; step < part.candidates.size(); ++step)
    {
        const auto* frame = caughtUp.data() + frameLength + step * hop;
        analyseFrame (frame, history != nullptr || step * hop >= frameLength ? frame - frameLength : nullptr);
        part.levels[step] = levels.back();
        part.candidates[step] = candidates.back();
        levels.pop_back();
        candidates.pop_back();
        const auto converged = tail == partTailStates[step];
        partTailStates[step] = tail;
        if (converged)
            break;
    }
    keepsTailStates = wasKeeping;
    return partTailStates.back();
}

PitchTrack ReviewTracker::trackThrough (const std::vector<FrameRow>& stepLevels,
                                        const std::vector<PeriodCandidates>& stepCandidates,
                                        const std::vector<float>& meanSquares) const
{
    PitchTrack result;
    result.envelope.secondsPerBlock = envelope.secondsPerBlock;
    result.envelope.meanSquares = meanSquares;
    if (shape.isEmpty())
        return result;

    result.clock.secondsPerRow = shape.hop / shape.sampleRate;
    result.clock.originSeconds = (shape.frameLength / 2 - shape.hop / 2) / shape.sampleRate;

    const auto path = chooseTrackPath (stepCandidates, result.clock.secondsPerRow);
    result.rows = stepLevels;
    result.confidence.resize (stepLevels.size(), 0.0f);
    for (std::size_t step = 0; step < stepLevels.size(); ++step)
    {
        const auto& found = stepCandidates[step];
        if (path[step] < 0)
        {
            if (found.count > 0)
                result.confidence[step] = found.candidates[0].strength;
            continue;
        }
        const auto& chosen = found.candidates[static_cast<std::size_t> (path[step])];
        auto& row = result.rows[step];
        row.frequencyHz = chosen.frequencyHz;
        row.nearest = nearestScaleStep (chosen.frequencyHz, settings.rootNote, settings.tuningSystem, settings.scale,
                                        settings.yardstick);
        result.confidence[step] = chosen.strength;
    }
    return result;
}
} // namespace corvane::review
