#include "platform/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <dlfcn.h>

namespace
{
bool internOnce()
{
    // The framework loads libX11 when it first needs it rather than linking it, so that the
    // plug-in loads on a machine without X; this does the same, and finds the very library
    // the framework (or the host) already uses.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;

    const auto openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library, "XOpenDisplay"));
    const auto internAtoms = reinterpret_cast<decltype (&XInternAtoms)> (dlsym (library, "XInternAtoms"));
    if (openDisplay == nullptr || internAtoms == nullptr)
        return false;

    // Kept open on purpose (see the header); the system closes it when the process ends. Held
    // here for the life of the process, it is in use rather than lost, also to a leak checker.
    static auto* const display = openDisplay (nullptr);
    if (display == nullptr)
        return false;

    auto names = WindowManagerAtoms::names;
    std::array<Atom, WindowManagerAtoms::names.size()> atoms {};
    const auto status =
        internAtoms (display, const_cast<char**> (names.data()), static_cast<int> (names.size()), False, atoms.data());
    return status != 0 && std::none_of (atoms.begin(), atoms.end(), [] (Atom atom) { return atom == None; });
}
} // namespace

bool WindowManagerAtoms::intern()
{
    static const bool interned = internOnce();
    return interned;
}
