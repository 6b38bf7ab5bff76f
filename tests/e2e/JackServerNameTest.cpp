// The name of a test's JACK server: its own while it runs, so that two runs of the suites side
// by side never start, use or stop each other's server, and the same few names again after.
#include "e2e/DummyJackServer.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>

namespace
{
using testing_support::JackServerName;

TEST (JackServerName, EachHolderHasANameOfItsOwnAndLeavesItToTheNext)
{
    const auto suite = "corvane-name-test-" + std::to_string (getpid());
    std::string first;
    {
        JackServerName one (suite), two (suite);
        EXPECT_NE (one.get(), two.get()) << "two runs at once";
        EXPECT_EQ (one.get().rfind (suite, 0), 0u);
        first = one.get();
    }
    JackServerName again (suite);
    EXPECT_EQ (again.get(), first) << "a name given back is the one taken next: JACK reuses its slot";
}

TEST (JackServerName, ANameHeldByAProcessThatWasKilledIsFreeAgain)
{
    const auto suite = "corvane-name-test-killed-" + std::to_string (getpid());
    int ready[2];
    ASSERT_EQ (pipe (ready), 0);
    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        JackServerName held (suite);
        const char byte = 1;
        (void)! write (ready[1], &byte, 1);
        pause();
        _exit (0);
    }
    char byte = 0;
    ASSERT_EQ (read (ready[0], &byte, 1), 1);
    {
        JackServerName whileHeld (suite);
        EXPECT_EQ (whileHeld.get(), suite + "-1") << "the child holds the first";
    }
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    JackServerName afterwards (suite);
    EXPECT_EQ (afterwards.get(), suite + "-0");
    close (ready[0]);
    close (ready[1]);
}
} // namespace
