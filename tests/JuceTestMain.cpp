// Test runner for suites that use JUCE: starts the framework (message manager included) once
// for the whole run, as a plug-in host would.
#include <juce_events/juce_events.h>

#include "HostLikeXlib.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its OpenGL driver when the last context closes. LeakSanitizer looks at exit,
// and would then take what the driver's own globals still point to for leaks. Loaded here for
// good, the driver keeps its globals, and a leak report means a real leak.
void keepTheOpenGLDriverLoaded()
{
    for (const auto* library : { "libGLX_mesa.so.0", CORVANE_DRI_DIR "/swrast_dri.so" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
}
#else
void keepTheOpenGLDriverLoaded() {}
#endif
} // namespace

int main (int argc, char** argv)
{
    keepTheOpenGLDriverLoaded();
    testing_support::prepareXlibAsAHostWould();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
