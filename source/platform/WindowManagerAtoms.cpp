/*
 * Creates the named atoms over the process's own X connection, through an XInternAtoms looked up
 * at run time, and keeps the outcome.
 */
#include "platform/WindowManagerAtoms.h"

#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <dlfcn.h>

namespace
{
bool internOnce()
{
    auto* const library = XDisplayConnection::library();
    auto* const display = XDisplayConnection::display();
    if (library == nullptr || display == nullptr)
        return false;

    const auto internAtoms = reinterpret_cast<decltype (&XInternAtoms)> (dlsym (library, "XInternAtoms"));
    if (internAtoms == nullptr)
        return false;

    auto names = WindowManagerAtoms::names;
    std::array<Atom, WindowManagerAtoms::names.size()> atoms {};
    // False for only_if_exists makes the server create a missing atom instead of answering None.
    const auto status =
        internAtoms (display, const_cast<char**> (names.data()), static_cast<int> (names.size()), False, atoms.data());
    return status != 0 && std::none_of (atoms.begin(), atoms.end(), [] (Atom atom) { return atom == None; });
}
} // namespace

bool WindowManagerAtoms::intern()
{
    // A failure is kept too: no later call tries again.
    static const bool interned = internOnce();
    return interned;
}
