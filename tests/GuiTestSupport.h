#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce::detail
{
// The framework's own step of its message loop on Linux; plug-in builds have no modal loops,
// so tests drive the loop with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace testing_support
{
/** Runs the message loop until the condition holds or the time runs out; true if it held. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Runs the message loop for a while. */
inline void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounter() > end; }, milliseconds + 1000);
}
} // namespace testing_support
