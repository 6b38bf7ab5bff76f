#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

void* XDisplayConnection::library()
{
    static auto* const loaded = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    return loaded;
}

_XDisplay* XDisplayConnection::display()
{
    // Held here for the life of the process, it is in use rather than lost, also to a leak
    // checker; the system closes it when the process ends.
    static auto* const connection = []() -> Display*
    {
        if (library() == nullptr)
            return nullptr;
        const auto openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library(), "XOpenDisplay"));
        return openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
    }();
    return connection;
}
