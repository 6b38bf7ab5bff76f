#include "review/ChunkedAnalyser.h"

#include "analysis/ChannelChoice.h"
#include "analysis/FrameMeasurements.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace corvane::review
{
namespace
{
    // A few seconds at the usual rates: long enough that handing a part over costs nothing
    // measurable, short enough that a take of a minute spreads over many cores and that the
    // parts under way hold little memory.
    constexpr long long defaultPartSamples = 1 << 16;

    constexpr auto everything = std::numeric_limits<std::size_t>::max();
} // namespace

ChunkedAnalyser::ChunkedAnalyser (const AnalysisSettings& settingsToUse, double rate, bool reviewTrackWanted,
                                  const AnalysisSplit& split)
    : settings (settingsToUse)
    , sampleRate (rate)
    , withReviewTrack (reviewTrackWanted)
    , frameSettings { settings.musical(), rate }
    , pool (split.pool != nullptr ? *split.pool : ReviewThreads::shared())
    , partsAtOnce (2 * (split.threads > 0 ? split.threads : pool.size()))
{
    // Every frame length here is a power of two, and the review track's hop and envelope block
    // divide its frame: a part that is a whole number of the longest frame starts on a frame, a
    // step and a block of each.
    long long unit = frameLength;
    if (withReviewTrack)
    {
        steps.emplace (settings, rate);
        if (const auto& shape = steps->geometry(); ! shape.isEmpty())
        {
            unit = std::max<long long> (unit, shape.frameLength);
            reachBeyondPart = shape.frameLength - shape.hop;
        }
    }
    const auto requested = split.partSamples > 0 ? split.partSamples : defaultPartSamples;
    partLength = (requested + unit - 1) / unit * unit;
    gathering.reserve (static_cast<std::size_t> (partLength + reachBeyondPart));
}

ChunkedAnalyser::~ChunkedAnalyser()
{
    std::unique_lock waiting (lock);
    dropping = true;
    partDone.wait (waiting, [this] { return partsUnderWay == 0; });
}

void ChunkedAnalyser::addBlock (const float* const* channels, int numChannels, int numSamples)
{
    if (numSamples <= 0 || numChannels <= 0)
        return;

    analysedChannel = chooseAnalysedChannel (channels, numChannels, numSamples, analysedChannel);
    const auto* samples = channels[analysedChannel];
    const auto whole = static_cast<std::size_t> (partLength + reachBeyondPart);
    while (numSamples > 0)
    {
        const auto taken = std::min (static_cast<std::size_t> (numSamples), whole - gathering.size());
        gathering.insert (gathering.end(), samples, samples + taken);
        samples += taken;
        numSamples -= static_cast<int> (taken);
        if (gathering.size() < whole)
            continue;

        // The samples past the part's end begin the next part.
        std::vector<float> next;
        next.reserve (whole);
        next.assign (gathering.end() - reachBeyondPart, gathering.end());
        handOver (std::exchange (gathering, std::move (next)), false);
    }
}

void ChunkedAnalyser::finish()
{
    if (finished)
        return;
    // The last part, however short: the envelope's blocks past the part before it are its own.
    handOver (std::move (gathering), true);
    gathering = {};
    joinPartsDone (true);
    if (steps.has_value())
        reviewTrack = steps->trackOf (joinedSteps);
    joinedSteps = {};
    finished = true;
}

PitchTrack ChunkedAnalyser::track (FrequencySource source) const
{
    if (source == FrequencySource::reviewTrack)
        return reviewTrack;
    return { joinedFrames.rows (source), RowClock::ofFrames (sampleRate), {}, {} };
}

void ChunkedAnalyser::handOver (std::vector<float> samples, bool last)
{
    const auto index = partsHandedOver++;
    {
        std::unique_lock waiting (lock);
        partDone.wait (waiting, [this] { return partsUnderWay < partsAtOnce; });
        ++partsUnderWay;
        results.emplace_back();
    }
    pool.run (
        [this, index, last, part = std::make_shared<const std::vector<float>> (std::move (samples))]
        {
            bool dropped = false;
            {
                const std::scoped_lock asking (lock);
                dropped = dropping;
            }
            auto result = dropped ? nullptr : std::make_unique<PartResult> (analysePart (*part, last));
            if (result != nullptr)
                result->samples = part;
            // Told while locked: once the lock is let go, the analyser may be gone.
            const std::scoped_lock handing (lock);
            results[index] = std::move (result);
            --partsUnderWay;
            partDone.notify_all();
        });
    joinPartsDone (false);
}

ChunkedAnalyser::PartResult ChunkedAnalyser::analysePart (const std::vector<float>& samples, bool last) const
{
    PartResult result;
    const auto length = static_cast<long long> (samples.size());
    // A part's frames and steps are those that start in it; the last part's, those it holds whole.
    const auto frameCount = (last ? length : partLength) / frameLength;
    FrameAnalyser measuring;
    result.frames.reserve (static_cast<std::size_t> (frameCount));
    for (long long frame = 0; frame < frameCount; ++frame)
        result.frames.push_back (measuring.measure (samples.data() + frame * frameLength, frameSettings));

    if (withReviewTrack && ! steps->geometry().isEmpty())
    {
        ReviewTracker part (settings, sampleRate);
        part.keepTailStates();
        part.add (samples.data(), static_cast<int> (length));
        result.steps = last ? part.takeSteps (everything, everything)
                            : part.takeSteps (static_cast<std::size_t> (partLength / part.geometry().hop),
                                              static_cast<std::size_t> (partLength / part.envelopeBlockSamples()));
        result.tailStates = part.takeTailStates (result.steps.candidates.size());
    }
    return result;
}

void ChunkedAnalyser::joinPartsDone (bool waitForAll)
{
    for (;;)
    {
        std::unique_ptr<PartResult> part;
        {
            std::unique_lock taking (lock);
            if (partsJoined >= results.size())
                return;
            if (waitForAll)
                partDone.wait (taking, [this] { return results[partsJoined] != nullptr; });
            if (results[partsJoined] == nullptr)
                return;
            part = std::move (results[partsJoined]);
        }
        join (*part);
        ++partsJoined;
    }
}

void ChunkedAnalyser::join (PartResult& part)
{
    for (const auto& measured : part.frames)
        joinedFrames.add (tracking.track (measured, frameSettings), settings);
    // A part's steps were analysed as if nothing rang into it; where one pass would carry a
    // ringing tail (or the steps just before) across the border, its first steps are analysed
    // again from what one pass carries.
    if (steps.has_value() && part.samples != nullptr)
    {
        // The frame before a part's first is the previous part's last before the border.
        const auto* history =
            samplesBefore != nullptr ? samplesBefore->data() + (partLength - steps->geometry().frameLength) : nullptr;
        carriedTail = steps->catchUp (history, part.samples->data(), carriedTail, part.steps, part.tailStates);
        samplesBefore = part.samples;
    }
    const auto append = [] (auto& to, auto& from) { to.insert (to.end(), from.begin(), from.end()); };
    append (joinedSteps.levels, part.steps.levels);
    append (joinedSteps.candidates, part.steps.candidates);
    append (joinedSteps.meanSquares, part.steps.meanSquares);
}
} // namespace corvane::review
