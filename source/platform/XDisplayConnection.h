#pragma once

struct _XDisplay;

/** The process's own connection to the X server that DISPLAY names: opened the first time it
    is asked for and kept open until the process ends (see WindowManagerAtoms for why).

    libX11 is loaded when first needed, as the framework loads it, rather than linked, so that
    the plug-in loads on a machine without X; dlopen finds the very library the framework (or
    the host) already uses. [any thread] */
struct XDisplayConnection final
{
    /** libX11 as dlopen returns it; nullptr when the machine has none. */
    static void* library();

    /** The connection; nullptr without libX11, with DISPLAY unset, or when no X server
        answers at it. */
    static _XDisplay* display();
};
