#include "platform/TopLevelWindow.h"

#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

namespace
{
template <typename Function>
Function* lookUp (const char* name)
{
    auto* const library = XDisplayConnection::library();
    return library != nullptr ? reinterpret_cast<Function*> (dlsym (library, name)) : nullptr;
}
} // namespace

std::optional<TopLevelWindow::Size> TopLevelWindow::outerSizeOf (unsigned long xWindow)
{
    auto* const display = XDisplayConnection::display();
    auto* const queryTree = lookUp<decltype (XQueryTree)> ("XQueryTree");
    auto* const getGeometry = lookUp<decltype (XGetGeometry)> ("XGetGeometry");
    auto* const freeData = lookUp<decltype (XFree)> ("XFree");
    if (display == nullptr || queryTree == nullptr || getGeometry == nullptr || freeData == nullptr || xWindow == 0)
        return std::nullopt;

    // Up the tree until the parent is the root; a window manager's frame is the last step.
    auto window = static_cast<Window> (xWindow);
    for (int depth = 0; depth < 64; ++depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (queryTree (display, window, &root, &parent, &children, &childCount) == 0)
            return std::nullopt;
        if (children != nullptr)
            freeData (children);
        if (parent == root || parent == 0)
            break;
        window = parent;
    }

    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (getGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return std::nullopt;
    return Size { static_cast<int> (width + 2 * border), static_cast<int> (height + 2 * border) };
}
