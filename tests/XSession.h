#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <vector>

struct _XDisplay;

namespace testing_support
{
/** The test's own connection to an X server, to find, look at and drive another process's
    windows as a user would: mouse and keys go through the XTEST extension, the same way as
    xdotool sends them. It never creates an atom, so a bare server stays bare. */
class XSession
{
public:
    using WindowId = unsigned long;

    /** A mapped top-level window. */
    struct Window
    {
        WindowId id = 0;
        juce::String name;
        juce::Rectangle<int> bounds; // on the screen, border excluded
    };

    explicit XSession (const juce::String& display);
    ~XSession();

    bool isOpen() const noexcept { return display != nullptr; }

    /** The mapped children of the root window, bottom first. */
    std::vector<Window> topLevelWindows() const;

    /** The first mapped top-level window with the name, if there is one. */
    std::optional<Window> findWindow (const juce::String& name) const;

    /** Polls every 20 ms until the condition holds or the time is up; whether it held. */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

    /** Waits for a mapped top-level window with the name. */
    std::optional<Window> waitForWindow (const juce::String& name, int timeoutMs) const;

    void moveMouse (juce::Point<int> screenPosition) const;
    void click (juce::Point<int> screenPosition) const;

    /** Presses and releases the key of a keysym name, e.g. "Escape" or "Down". */
    void pressKey (const char* keysymName) const;

    /** Drops files on a window as a file manager does: the XDND protocol (version 5) with the
        files as a text/uri-list, at a point on the screen. Whether the window took the drop
        (it said it finished) in time; false too when the window never said it knows XDND. */
    bool dropFiles (WindowId target, juce::Point<int> screenPosition, const juce::StringArray& paths,
                    int timeoutMs) const;

    /** What the screen shows in an area. */
    juce::Image grab (juce::Rectangle<int> screenArea) const;

    /** From now on, notes the requests clients send the window manager through the root
        window (as a window manager sees them, even where there is none). */
    void watchRequestsToTheWindowManager() const;

    /** Whether a client has asked, since the watch began, that the window be raised and
        activated (_NET_ACTIVE_WINDOW), waiting up to the given time for the request. */
    bool activationRequested (WindowId window, int timeoutMs) const;

    /** The names of the atoms in a window's ATOM-list property, e.g. WM_PROTOCOLS; empty when
        the property (or the atom naming it) does not exist. */
    juce::StringArray atomListProperty (WindowId window, const char* property) const;

private:
    _XDisplay* display = nullptr;

    void sync() const;
};
} // namespace testing_support
