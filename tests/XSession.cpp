#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testing_support
{
namespace
{
    juce::String windowName (Display* display, ::Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        juce::String name;
        if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &count,
                                &remaining, &data) == Success &&
            data != nullptr && format == 8)
            name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (count));
        if (data != nullptr)
            XFree (data);
        return name;
    }
} // namespace

XSession::XSession (const juce::String& displayName)
    : display (XOpenDisplay (displayName.toRawUTF8()))
{
}

XSession::~XSession()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void XSession::sync() const
{
    XSync (display, False);
}

std::vector<XSession::Window> XSession::topLevelWindows() const
{
    std::vector<Window> windows;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return windows;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        windows.push_back ({ children[i],
                             windowName (display, children[i]),
                             { attributes.x, attributes.y, attributes.width, attributes.height } });
    }
    if (children != nullptr)
        XFree (children);
    return windows;
}

std::optional<XSession::Window> XSession::findWindow (const juce::String& name) const
{
    for (const auto& window : topLevelWindows())
        if (window.name == name)
            return window;
    return std::nullopt;
}

bool XSession::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (20);
    }
    return true;
}

std::optional<XSession::Window> XSession::waitForWindow (const juce::String& name, int timeoutMs) const
{
    std::optional<Window> found;
    waitUntil ([&] { return (found = findWindow (name)).has_value(); }, timeoutMs);
    return found;
}

void XSession::moveMouse (juce::Point<int> position) const
{
    XTestFakeMotionEvent (display, -1, position.x, position.y, CurrentTime);
    sync();
}

void XSession::click (juce::Point<int> position) const
{
    moveMouse (position);
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    sync();
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    sync();
}

void XSession::pressKey (const char* keysymName) const
{
    const auto keycode = XKeysymToKeycode (display, XStringToKeysym (keysymName));
    XTestFakeKeyEvent (display, keycode, True, CurrentTime);
    sync();
    juce::Thread::sleep (20);
    XTestFakeKeyEvent (display, keycode, False, CurrentTime);
    sync();
}

juce::Image XSession::grab (juce::Rectangle<int> area) const
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                            static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                            AllPlanes, ZPixmap);
    if (shot == nullptr)
        return image;

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y,
                              juce::Colour (static_cast<juce::uint8> ((pixel & shot->red_mask) >> 16),
                                            static_cast<juce::uint8> ((pixel & shot->green_mask) >> 8),
                                            static_cast<juce::uint8> (pixel & shot->blue_mask)));
        }
    XDestroyImage (shot);
    return image;
}

juce::StringArray XSession::atomListProperty (WindowId window, const char* property) const
{
    juce::StringArray names;
    const auto propertyAtom = XInternAtom (display, property, True);
    if (propertyAtom == None)
        return names;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, propertyAtom, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining,
                            &data) == Success &&
        data != nullptr && type == XA_ATOM && format == 32)
    {
        const auto* atoms = reinterpret_cast<const Atom*> (data);
        for (unsigned long i = 0; i < count; ++i)
        {
            if (auto* name = XGetAtomName (display, atoms[i]))
            {
                names.add (name);
                XFree (name);
            }
        }
    }
    if (data != nullptr)
        XFree (data);
    return names;
}
} // namespace testing_support
