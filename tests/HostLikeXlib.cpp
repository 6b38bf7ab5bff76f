#include "HostLikeXlib.h"

#include <X11/Xlib.h>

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
} // namespace

void prepareXlibAsAHost()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
} // namespace testing_support
