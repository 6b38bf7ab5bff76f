#include "app/practice/TakeReviewer.h"

namespace corvane::app
{
namespace
{
    // A review stops within a block of audio (a few milliseconds), so this is only a bound.
    constexpr int stopTimeoutMs = 10000;
} // namespace

TakeReviewer::TakeReviewer()
    : juce::Thread ("Corvane review")
{
}

TakeReviewer::~TakeReviewer()
{
    cancel();
}

void TakeReviewer::review (const juce::File& take, const review::AnalysisSettings& settingsToUse)
{
    cancel();
    file = take;
    settings = settingsToUse;
    shareDone = 0.0;
    busy = true;
    startThread (juce::Thread::Priority::low);
}

void TakeReviewer::cancel()
{
    stopThread (stopTimeoutMs);
    cancelPendingUpdate();
    {
        const std::scoped_lock taking (resultLock);
        result.reset();
    }
    busy = false;
}

void TakeReviewer::run()
{
    auto outcome = review::reviewTakeFile (file, settings,
                                           [this] (double share)
                                           {
                                               shareDone = share;
                                               return ! threadShouldExit();
                                           });
    if (outcome.cancelled)
        return;
    {
        const std::scoped_lock handing (resultLock);
        result = std::move (outcome);
    }
    triggerAsyncUpdate();
}

void TakeReviewer::handleAsyncUpdate()
{
    std::optional<review::TakeReviewOutcome> arrived;
    {
        const std::scoped_lock taking (resultLock);
        arrived.swap (result);
    }
    if (! arrived.has_value())
        return;
    busy = false;
    if (onReviewed)
        onReviewed (file, *arrived);
}
} // namespace corvane::app
