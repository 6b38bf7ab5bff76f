#pragma once

#include "review/TakeFile.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace corvane::app
{
/** Reviews one take at a time on a thread of its own, so that the window keeps responding
    whatever the take's length, and hands the result to the message thread. A new review stops
    the one under way, whose result never arrives. [message thread, but progress()] */
class TakeReviewer final : private juce::Thread, private juce::AsyncUpdater
{
public:
    TakeReviewer();
    ~TakeReviewer() override;

    /** Starts reviewing the file with the settings; stops a review under way first. */
    void review (const juce::File& take, const review::AnalysisSettings& settings);

    /** Stops a review under way; its result never arrives. */
    void cancel();

    bool isBusy() const noexcept { return busy.load(); }

    /** The share of the take reviewed so far, 0..1. [any thread] */
    double progress() const noexcept { return shareDone.load(); }

    /** Called with the file and the outcome once a review has run to its end (a take, or an
        error). */
    std::function<void (const juce::File&, const review::TakeReviewOutcome&)> onReviewed;

private:
    juce::File file;
    review::AnalysisSettings settings;
    std::atomic<double> shareDone { 0.0 };
    std::atomic<bool> busy { false };
    std::mutex resultLock;
    std::optional<review::TakeReviewOutcome> result; // [guarded by resultLock]

    void run() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeReviewer)
};
} // namespace corvane::app
