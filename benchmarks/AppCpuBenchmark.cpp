// The standalone app's share of a core on a machine without a graphics driver (Xvfb with
// Mesa's llvmpipe), on a dummy JACK server: with nothing coming in and with a steady tone at
// the microphone. Each run starts the app afresh, lets it settle, and reads its CPU time from
// /proc over a stretch of wall-clock time. CORVANE_BENCH_APP runs another build of the app
// instead of this one's (to compare side by side in one run).
#include "e2e/DummyJackServer.h"
#include "e2e/JackProbe.h"
#include "e2e/PrivateXServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace
{
constexpr double settleSeconds = 3.0;
constexpr double measuredSeconds = 10.0;

std::string appUnderTest()
{
    const auto* chosen = std::getenv ("CORVANE_BENCH_APP");
    return chosen != nullptr && *chosen != '\0' ? chosen : CORVANE_STANDALONE_APP;
}

/** User and system time a process has used so far, in seconds. */
double cpuSecondsOf (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields (text.substr (text.rfind (')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index)
    {
        if (index == 14)
            user = std::stoull (field);
        if (index == 15)
        {
            system = std::stoull (field);
            break;
        }
    }
    return static_cast<double> (user + system) / static_cast<double> (sysconf (_SC_CLK_TCK));
}

void appCpuShare (benchmark::State& state)
{
    const auto withTone = state.range (0) != 0;
    static DummyJackServer jack ("corvane-bench-app");
    PrivateXServer server (1600, 1000);
    const auto home = juce::File::createTempFile ("corvane-bench");
    home.createDirectory();

    for (auto _ : state)
    {
        JackProbe probe (jack.getName(), 440.0f, withTone ? 0.5f : 0.0f);
        auto environment = jack.clientEnvironment();
        environment.merge (server.clientEnvironment());
        environment["HOME"] = home.getFullPathName().toStdString();
        const auto log = home.getChildFile ("log.txt");
        ChildUnderTest app ({ appUnderTest() }, environment, log, log);
        if (! probe.connectTo ("Corvane", 20000))
        {
            state.SkipWithError ("the app did not join the JACK server");
            break;
        }
        std::this_thread::sleep_for (std::chrono::duration<double> (settleSeconds));

        const auto cpuBefore = cpuSecondsOf (app.processId());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::duration<double> (measuredSeconds));
        const auto cpu = cpuSecondsOf (app.processId()) - cpuBefore;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;

        state.SetIterationTime (wall.count());
        state.counters["core_share"] = cpu / wall.count();
        app.terminate (5000);
    }
    home.deleteRecursively();
}
} // namespace

BENCHMARK (appCpuShare)
    ->Arg (0)
    ->Arg (1)
    ->ArgNames ({ "tone" })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
