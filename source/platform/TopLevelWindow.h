#pragma once

#include <optional>

/** The window a window manager puts on the screen around a window of ours, however deeply a
    host has embedded it: the child of the root window that holds it, whose size is the host's
    whole window with its title bar, menus and edges. [message thread] */
struct TopLevelWindow final
{
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    /** The outer size, in physical pixels, of the top-level window holding the given X
        window; nothing without libX11 or an X server, or for a window the server does not
        know. */
    static std::optional<Size> outerSizeOf (unsigned long xWindow);
};
