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

/** Takes a window off the desktop as the framework's own windows close: hidden first, so that an
    OpenGL context inside it detaches while the window still exists. Taken off while showing, the
    context stays attached to a component without a window, and the framework still maps the
    context's X window to the deleted one, so an event for it in the next turn of the message loop
    reads freed memory. A host never does that: it deletes the editor, which detaches first. */
template <typename Component>
void takeOffDesktop (Component& window)
{
    window.setVisible (false);
    window.removeFromDesktop();
}
} // namespace testing_support
