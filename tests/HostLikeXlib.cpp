#include "HostLikeXlib.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace testing_support
{
namespace
{
    // Xlib must be thread-safe (the OpenGL thread talks to the display too), and an X error
    // must not end the process. JUCE sets both up itself only when it is the application.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** A desktop's window manager creates the atoms of its protocols when it starts, and JUCE
        looks them up without creating them. On a bare X server (Xvfb) they are missing, so
        JUCE's window code sends requests naming atom 0 and the server answers with errors.
        With two threads on the display (the OpenGL renderer swaps buffers), the thread that
        reads an error meant for the other can deadlock inside Xlib's error handling. Creating
        the atoms first, as a window manager would, keeps the X server like a desktop. */
    void createWindowManagerAtoms()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS",
                                  "WM_TAKE_FOCUS",
                                  "WM_DELETE_WINDOW",
                                  "WM_CHANGE_STATE",
                                  "WM_STATE",
                                  "_NET_WM_PING",
                                  "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO",
                                  "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN",
                                  "_NET_WM_MOVERESIZE",
                                  "_NET_FRAME_EXTENTS",
                                  "_NET_WORKAREA",
                                  "_NET_WM_ALLOWED_ACTIONS",
                                  "_MOTIF_WM_HINTS",
                                  "_WIN_HINTS",
                                  "KWM_WIN_DECORATION",
                                  "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
            XInternAtom (display, name, False);
        XCloseDisplay (display);
    }
} // namespace

void prepareXlibAsAHostWould()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    createWindowManagerAtoms();
}
} // namespace testing_support
