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
        // The length is in units of 32 bits, so 256 asks for at most 1024 bytes. Any property type
        // is taken as long as its items are bytes (format 8), and count is then the length in
        // bytes. A window without such a name gets an empty one.
        if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &count,
                                &remaining, &data) == Success &&
            data != nullptr && format == 8)
            name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (count));
        if (data != nullptr)
            XFree (data);
        return name;
    }
} // namespace

// XOpenDisplay returns null when it can't connect, which is what isOpen reports.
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
    // Sends what Xlib has buffered and waits until the server has processed it. False keeps events
    // already queued, which True would throw away.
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
        // A window can be closed between the query and this call, which then returns 0 and raises
        // an X error. The process lives through that only with an error handler that returns, such
        // as the one prepareXlibAsAHost installs.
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
    // The condition is tested before the clock, so it runs at least once even with a timeout of 0.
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
    // The condition stores each lookup in found, so the window returned is the very one that ended
    // the wait, and it is empty after a timeout.
    waitUntil ([&] { return (found = findWindow (name)).has_value(); }, timeoutMs);
    return found;
}

void XSession::moveMouse (juce::Point<int> position) const
{
    // Screen -1 means the one the pointer is on. The last argument of the XTEST calls is a delay
    // in milliseconds; CurrentTime is 0, so there is none.
    XTestFakeMotionEvent (display, -1, position.x, position.y, CurrentTime);
    sync();
}

void XSession::click (juce::Point<int> position) const
{
    // The pointer must arrive before the button goes down, since the press lands wherever the
    // pointer is. The pauses give the target time to handle each event before the next.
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
    // The server takes keycodes, which depend on its keyboard mapping. No modifier is held, so the
    // name should be one that its key gives without Shift.
    const auto keycode = XKeysymToKeycode (display, XStringToKeysym (keysymName));
    XTestFakeKeyEvent (display, keycode, True, CurrentTime);
    sync();
    juce::Thread::sleep (20);
    XTestFakeKeyEvent (display, keycode, False, CurrentTime);
    sync();
}

juce::Image XSession::grab (juce::Rectangle<int> area) const
{
    // Cleared to black, which is also what the caller gets when XGetImage fails.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                            static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                            AllPlanes, ZPixmap);
    if (shot == nullptr)
        return image;

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // The shifts expect eight bits a channel with red on top: 0x336699 gives red 0x33,
            // green 0x66 and blue 0x99.
            const auto pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y,
                              juce::Colour (static_cast<juce::uint8> ((pixel & shot->red_mask) >> 16),
                                            static_cast<juce::uint8> ((pixel & shot->green_mask) >> 8),
                                            static_cast<juce::uint8> (pixel & shot->blue_mask)));
        }
    XDestroyImage (shot);
    return image;
}

namespace
{
    /** A window's property of 32-bit items, as Xlib hands them out (in longs). */
    std::vector<long> longListProperty (Display* display, ::Window window, Atom property, Atom type)
    {
        // Reads at most 64 items. A missing property, another type or another format gives an
        // empty list.
        std::vector<long> items;
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, window, property, 0, 64, False, type, &actualType, &format, &count, &remaining,
                                &data) == Success &&
            data != nullptr && actualType == type && format == 32)
        {
            const auto* values = reinterpret_cast<const long*> (data);
            items.assign (values, values + count);
        }
        if (data != nullptr)
            XFree (data);
        return items;
    }

    /** The atoms of the XDND protocol, as the target created them; empty when it has not. */
    struct DragAndDropAtoms
    {
        // The initialiser in find fills these by position, so both must keep the same order.
        Atom selection, enter, position, status, drop, finished, copy, uriList;

        static std::optional<DragAndDropAtoms> find (Display* display)
        {
            // True asks only for an atom that exists already; None comes back otherwise, and
            // nothing is created on the server.
            const auto atom = [display] (const char* name) { return XInternAtom (display, name, True); };
            const DragAndDropAtoms atoms { atom ("XdndSelection"),  atom ("XdndEnter"),    atom ("XdndPosition"),
                                           atom ("XdndStatus"),     atom ("XdndDrop"),     atom ("XdndFinished"),
                                           atom ("XdndActionCopy"), atom ("text/uri-list") };
            for (auto found : { atoms.selection, atoms.enter, atoms.position, atoms.status, atoms.drop, atoms.finished,
                                atoms.copy, atoms.uriList })
                if (found == None)
                    return std::nullopt;
            return atoms;
        }
    };

    /** The XDND version both sides speak: ours, 5, or the lower one the window says it knows;
        empty when it says nothing. */
    std::optional<long> dragAndDropVersionWith (Display* display, ::Window target)
    {
        const auto aware = XInternAtom (display, "XdndAware", True);
        if (aware == None)
            return std::nullopt;
        const auto versions = longListProperty (display, target, aware, XA_ATOM);
        if (versions.empty())
            return std::nullopt;
        // A window that says 3 gets 3, one that says 6 gets 5.
        return std::min (5L, versions.front());
    }

    void sendClientMessage (Display* display, ::Window target, Atom type, std::initializer_list<long> data)
    {
        // Zeroed first, so items the caller leaves out are 0. The message has room for five longs,
        // so data must not hold more.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        std::copy (data.begin(), data.end(), event.xclient.data.l);
        // With an empty event mask the event goes to the client that created the window, whatever
        // events it selected.
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    /** Hands the files to the window that asked for the selection, as the asked type allows. */
    void answerSelectionRequest (Display* display, const XSelectionRequestEvent& request, Atom uriList,
                                 const std::string& uris)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that the request is refused. It stays so for a type other than
        // the file list, and the requestor still gets its reply.
        reply.xselection.property = None;
        if (request.target == uriList && request.property != None)
        {
            // The property must be written before the reply is sent, because the requestor reads
            // it as soon as it is notified.
            XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (uris.data()), static_cast<int> (uris.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }
} // namespace

bool XSession::dropFiles (WindowId target, juce::Point<int> position, const juce::StringArray& paths,
                          int timeoutMs) const
{
    const auto atoms = DragAndDropAtoms::find (display);
    if (! atoms.has_value())
        return false;

    std::string uris;
    // A text/uri-list ends each line with CR and LF, the last one too.
    for (const auto& path : paths)
        uris += juce::URL (juce::File (path)).toString (false).toStdString() + "\r\n";

    const auto version = dragAndDropVersionWith (display, target);
    if (! version.has_value())
        return false;

    // The drag's source: a window of ours, never shown, that owns the selection.
    const auto source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    // Owned before the first message, because the target may ask for the files as soon as it hears
    // of the drag.
    XSetSelectionOwner (display, atoms->selection, source, CurrentTime);
    const auto sourceId = static_cast<long> (source);
    // The version goes in the top byte, so 5 becomes 0x05000000. The low bit stays 0, which says
    // that the types are listed in the message itself, here just one.
    sendClientMessage (display, target, atoms->enter,
                       { sourceId, *version << 24, static_cast<long> (atoms->uriList), None, None });
    // The point is packed with x in the upper 16 bits and y in the lower: (100, 50) gives 100 *
    // 65536 + 50 = 6553650. Neither may be negative.
    sendClientMessage (display, target, atoms->position,
                       { sourceId, 0, (static_cast<long> (position.x) << 16) | position.y, CurrentTime,
                         static_cast<long> (atoms->copy) });

    // The target says it takes the drop and asks for the files; once it has them, the drop,
    // and it says when it is done. (Dropping before it has them works too, but then it asks
    // again after saying it is done, which would reach the next drag.)
    bool accepted = false, answered = false, dropped = false, finished = false;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! finished && juce::Time::getMillisecondCounter() < end)
    {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending; that
        // lets the outer loop keep to its deadline. Once a status message has its low bit set,
        // accepted stays true, whatever later ones say.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == SelectionRequest)
            {
                answerSelectionRequest (display, event.xselectionrequest, atoms->uriList, uris);
                answered = true;
            }
            else if (event.type == ClientMessage && event.xclient.message_type == atoms->status)
                accepted = accepted || (event.xclient.data.l[1] & 1) != 0;
            else if (event.type == ClientMessage && event.xclient.message_type == atoms->finished)
                finished = true;
        }
        // The two answers may come in either order, so both are awaited; dropped makes sure that
        // the drop is sent once.
        if (accepted && answered && ! dropped)
        {
            sendClientMessage (display, target, atoms->drop, { sourceId, 0, CurrentTime, 0, 0 });
            dropped = true;
        }
        juce::Thread::sleep (10);
    }
    // Destroying the window also gives up the selection it owns. This is reached after a timeout
    // too, so no source window is left for the next drag.
    XDestroyWindow (display, source);
    sync();
    return finished;
}

void XSession::watchRequestsToTheWindowManager() const
{
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    sync();
}

bool XSession::activationRequested (WindowId window, int timeoutMs) const
{
    return waitUntil (
        [this, window]
        {
            // The atom exists once a client has used it; looking it up never makes it.
            const auto activeWindow = XInternAtom (display, "_NET_ACTIVE_WINDOW", True);
            XEvent event;
            // Such a message names the window it is about, not the root it was sent to.
            while (XCheckTypedEvent (display, ClientMessage, &event))
                if (activeWindow != None && event.xclient.message_type == activeWindow &&
                    event.xclient.window == window)
                    return true;
            return false;
        },
        timeoutMs);
}

juce::StringArray XSession::atomListProperty (WindowId window, const char* property) const
{
    juce::StringArray names;
    const auto propertyAtom = XInternAtom (display, property, True);
    if (propertyAtom == None)
        return names;
    for (const auto atom : longListProperty (display, window, propertyAtom, XA_ATOM))
    {
        // Xlib allocates the name; the list takes its own copy before it is freed.
        if (auto* name = XGetAtomName (display, static_cast<Atom> (atom)))
        {
            names.add (name);
            XFree (name);
        }
    }
    return names;
}
} // namespace testing_support
