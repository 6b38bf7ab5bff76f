#pragma once

#include <array>

/** The window-manager atoms that the framework's X11 window system looks up without creating
    them, once, when it starts in a process, and then uses for the life of the process.

    A window manager creates them when it starts, so on a desktop they exist. On a bare X
    server (no window manager, or a minimal one without these protocols) they do not, and the
    framework then caches atom 0 for each: every new window (each popup menu and dialog too)
    gets a ChangeProperty request naming property 0, and every visibility check a
    GetWindowProperty request naming property 0, each answered by a BadAtom error. Xlib hands
    an error to the handler on whichever thread reads it, and first waits for the display's
    user lock. When that thread is the OpenGL thread, in XSync with its own reply still marked
    as awaited, while the message thread holds the user lock and waits in XGetWindowProperty
    for the replies ahead of its own, each waits for the other for ever. With the atoms
    interned before the window system starts, it never caches 0, sends no such request and
    meets no such error.

    Interning an atom only gives a name a number on the server, as every desktop already has
    for these: nothing a host could notice, unlike replacing its error handler. [any thread] */
struct WindowManagerAtoms final
{
    static constexpr std::array<const char*, 9> names {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW", "_NET_WM_PING",        "WM_CHANGE_STATE",
        "WM_STATE",     "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN"
    };

    /** Creates the atoms on the X server that DISPLAY names, the first time it is called in a
        process; later calls only report. True when they exist, false without libX11 or an X
        server.

        Call it before the first window, and in a plug-in before the first component: the
        window system starts as soon as anything asks for the desktop, a component's
        look-and-feel for one. It uses a connection of its own (XDisplayConnection) and keeps
        it open until the process ends, because a bare server forgets its atoms whenever its
        last client leaves and the framework may connect only later. */
    static bool intern();
};
