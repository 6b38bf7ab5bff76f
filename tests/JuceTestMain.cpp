// Test runner for suites that use JUCE: starts the framework (message manager included) once
// for the whole run, as a plug-in host would.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
// What a host does before it loads plug-ins: Xlib must be thread-safe (the OpenGL thread talks
// to the display too), and an X error must not end the process. JUCE sets both up itself only
// when it is the application.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void prepareXlibAsAHostWould()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
} // namespace

int main (int argc, char** argv)
{
    prepareXlibAsAHostWould();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
