// Test runner for suites that use JUCE: starts the framework (message manager included) once
// for the whole run, as a plug-in host would.
#include <juce_events/juce_events.h>

#include "HostLikeXlib.h"
#include "platform/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string_view>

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

/** Given as the first argument, leaves the window-manager atoms to the code under test, for
    tests that show it creates them itself on a bare X server. */
constexpr auto leaveAtomsOption = "--leave-window-manager-atoms";
} // namespace

int main (int argc, char** argv)
{
    keepTheOpenGLDriverLoaded();
    // The plug-in creates the window-manager atoms before its first window, as the product
    // must on a bare X server; doing it here too means no suite's result depends on which of
    // its tests happens to open a window first.
    testing_support::prepareXlibAsAHost();
    if (argc > 1 && std::string_view (argv[1]) == leaveAtomsOption)
    {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    else
    {
        WindowManagerAtoms::intern();
    }
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
