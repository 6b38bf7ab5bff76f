// A plug-in's window on a laptop's 1366 x 768 screen, end to end: the host-like suites that
// open the editor, run again in processes of their own on an X server of that size. Each of
// their tests checks what it must on whatever screen it finds (on the suite's own large screen,
// that nothing changes); here they meet a screen smaller than the Big window.
#include "e2e/ChildUnderTest.h"
#include "e2e/PrivateXServer.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
class LaptopScreen : public ::testing::Test
{
protected:
    juce::File directory = juce::File::createTempFile ("corvane-laptop");
    juce::File out = directory.getChildFile ("stdout.txt");
    juce::File err = directory.getChildFile ("stderr.txt");

    void SetUp() override { ASSERT_TRUE (directory.createDirectory()); }
    void TearDown() override { directory.deleteRecursively(); }

    /** Runs a test program's tests of a filter on the server; what it printed. */
    juce::String runOn (const PrivateXServer& server, const char* program, const char* filter, int expectedTests)
    {
        ChildUnderTest tests ({ program, std::string ("--gtest_filter=") + filter }, server.clientEnvironment(), out,
                              err);
        EXPECT_TRUE (tests.waitForEnd (120000)) << filter;
        const auto printed = out.loadFileAsString();
        EXPECT_TRUE (WIFEXITED (tests.exitStatus()) && WEXITSTATUS (tests.exitStatus()) == 0) << printed;
        EXPECT_TRUE (printed.contains ("[  PASSED  ] " + juce::String (expectedTests) + " test")) << printed;
        return printed;
    }
};
} // namespace

// In a VST3 host (JUCE's own hosting, in the host tests' process): a project saved Big opens
// with the whole Big window on the screen, scaled to fit, its own switch visible and lit.
TEST_F (LaptopScreen, TheBigWindowFitsInAHost)
{
    PrivateXServer server (1366, 768);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    runOn (server, CORVANE_HOST_TESTS, "HostWindow.*", 1);
}

// The editor in host windows that take its new size and that keep their own, and under the
// window-size switch.
TEST_F (LaptopScreen, TheEditorFitsOrSaysWhyNot)
{
    PrivateXServer server (1366, 768);
    ASSERT_TRUE (server.getDisplay().isNotEmpty());
    runOn (server, CORVANE_EDITOR_TESTS, "EditorOnTheScreen.*", 3);
}
