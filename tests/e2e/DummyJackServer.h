#pragma once

#include "e2e/ChildUnderTest.h"

#include <cstdlib>
#include <memory>

namespace testing_support
{
/** A JACK server on its dummy backend at 48 kHz, 512-sample periods, for as long as the object
    lives; ready once a client can list its ports.

    Each suite gives it one fixed name of its own: JACK keeps only a few servers in its registry
    and reclaims a dead server's slot only for a server of the same name. The tests of a suite
    take turns (they share the test's X server lock). */
class DummyJackServer
{
public:
    explicit DummyJackServer (const char* serverName)
        : name (serverName)
    {
        // A server of the same name that is still shutting down (the previous test's) makes
        // the new one give up at once; it is then started again.
        for (int attempt = 0; attempt < 5 && ! start(); ++attempt)
            juce::Thread::sleep (500);
    }

    ~DummyJackServer()
    {
        server = nullptr;
        log.deleteFile();
    }

    const char* getName() const noexcept { return name; }

    static constexpr int sampleRate = 48000;
    /** The frames of each period: what a client that misses a cycle loses at once. */
    static constexpr int periodFrames = 512;

    /** What a client needs in its environment to use this server, and no other. */
    std::map<std::string, std::string> clientEnvironment() const
    {
        return { { "JACK_DEFAULT_SERVER", name }, { "JACK_NO_START_SERVER", "1" } };
    }

private:
    const char* name;

    /** Whether our server runs and answers a client. */
    bool start()
    {
        server = std::make_unique<ChildUnderTest> (
            std::vector<std::string> { "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r",
                                       std::to_string (sampleRate), "-p", std::to_string (periodFrames) },
            std::map<std::string, std::string> { { "JACK_NO_AUDIO_RESERVATION", "1" } }, log, log);

        const auto probe =
            std::string ("JACK_DEFAULT_SERVER=") + name + " JACK_NO_START_SERVER=1 jack_lsp > /dev/null 2>&1";
        for (int i = 0; i < 100 && ! server->hasEnded(); ++i)
        {
            if (std::system (probe.c_str()) == 0)
            {
                // Answered by ours, not by an old one on its way out.
                juce::Thread::sleep (200);
                if (! server->hasEnded())
                    return true;
                break;
            }
            juce::Thread::sleep (100);
        }
        server = nullptr;
        return false;
    }

    juce::File log = juce::File::createTempFile (".log");
    std::unique_ptr<ChildUnderTest> server;
};
} // namespace testing_support
