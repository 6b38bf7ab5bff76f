#pragma once

#include "review/AnalysisSettings.h"
#include "review/ReviewThreads.h"
#include "review/ReviewTracker.h"
#include "review/StreamAnalyser.h"

#include "analysis/FrameAnalyser.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane::review
{
/** How a long stream's analysis is spread over threads. */
struct AnalysisSplit
{
    /** The threads this stream's parts keep busy, at most: 0 for all of the pool's. Twice as
        many parts are handed over at once, so that a thread done with one finds the next one
        waiting rather than waiting for the reading. */
    int threads = 0;

    /** The samples of each part, rounded up to a whole number of the longest frame; 0 for a
        few seconds' worth. */
    long long partSamples = 0;

    /** The threads the parts run on; none for the shared ones (a caller that needs a fixed
        number of threads, a benchmark on one core and on two, brings its own). */
    ReviewThreads* pool = nullptr;
};

/** StreamAnalyser's results for a stream too long for one core: the same rows and the same
    review track, bit for bit, with the work spread over threads.

    The channel is chosen block by block as the blocks arrive (the choice depends on the one
    before). The analysed channel's samples are cut into parts, each starting on a frame of the
    plug-in's analysis and on a step and an envelope block of the review track, and carrying
    the samples past its end that its last step's frame reaches into; every frame and step is
    measured by the part it starts in, on any thread, since none depends on another. The
    parts' results are then joined in order on the caller's thread: the plug-in's smoothing and
    the path through the review track's steps run over the whole stream, as in one pass.
    [one thread at a time; the parts on the pool's threads] */
class ChunkedAnalyser final
{
public:
    ChunkedAnalyser (const AnalysisSettings& settings, double sampleRate, bool withReviewTrack,
                     const AnalysisSplit& split = {});

    /** Parts not yet begun are dropped; those under way are waited for. */
    ~ChunkedAnalyser();

    ChunkedAnalyser (const ChunkedAnalyser&) = delete;
    ChunkedAnalyser& operator= (const ChunkedAnalyser&) = delete;

    /** Feeds one block of every channel of the stream; numChannels >= 1. May wait while as many
        parts as the split allows are being analysed. */
    void addBlock (const float* const* channels, int numChannels, int numSamples);

    /** Analyses what is left, waits for every part and joins them. Call once, after the last
        block; the results below are there after it. */
    void finish();

    const PluginFrames& frames() const noexcept { return joinedFrames; }

    /** As StreamAnalyser::track(). */
    PitchTrack track (FrequencySource source) const;

    /** The samples of each part, as the split's request was rounded. */
    long long partSamples() const noexcept { return partLength; }

private:
    struct PartResult
    {
        std::vector<FrameAnalyser::FrameMeasurement> frames;
        TrackSteps steps;
        std::vector<TailState> tailStates;                 // after each step, as analysed from a fresh start
        std::shared_ptr<const std::vector<float>> samples; // kept until joined, to catch up from
    };

    AnalysisSettings settings;
    double sampleRate;
    bool withReviewTrack;
    FrameAnalyser::Settings frameSettings;
    ReviewThreads& pool;
    int partsAtOnce; // handed over and not yet analysed
    long long partLength = 0;
    long long reachBeyondPart = 0; // samples past a part's end that its last step's frame needs
    int analysedChannel = 0;

    std::vector<float> gathering; // the part being gathered, then the samples past its end
    std::size_t partsHandedOver = 0;
    std::size_t partsJoined = 0;

    std::mutex lock;
    std::condition_variable partDone;
    std::vector<std::unique_ptr<PartResult>> results; // [guarded by lock] by part, until joined
    int partsUnderWay = 0;                            // [guarded by lock]
    bool dropping = false;                            // [guarded by lock]

    FrameAnalyser tracking;             // the smoothing, over the joined frames in order
    std::optional<ReviewTracker> steps; // the review track's shape, and its path over the joined steps
    PluginFrames joinedFrames;
    TrackSteps joinedSteps;
    TailState carriedTail;                                   // what one pass would carry into the next part
    std::shared_ptr<const std::vector<float>> samplesBefore; // the part joined last
    PitchTrack reviewTrack;
    bool finished = false;

    void handOver (std::vector<float> samples, bool last);
    PartResult analysePart (const std::vector<float>& samples, bool last) const;
    void joinPartsDone (bool waitForAll);
    void join (PartResult& part);
};
} // namespace corvane::review
