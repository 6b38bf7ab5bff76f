#pragma once

#include "e2e/ChildUnderTest.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support
{
/** A name for this process's JACK server: the suite's own name with the first of a few slots no
    other process holds, held (by a lock on a file of its own) until the process ends, however
    it ends. Two runs of a suite side by side get two names; JACK keeps only a few servers in its
    registry and reclaims the slot of a server that was killed only for a server of the same
    name, so the names are taken again and again from the same few. */
class JackServerName
{
public:
    explicit JackServerName (const std::string& suiteName)
    {
        for (int slot = 0; slot < slots; ++slot)
            if (take (suiteName + "-" + std::to_string (slot), false))
                return;
        // More runs at once than slots: wait for one.
        take (suiteName + "-" + std::to_string (getpid() % slots), true);
    }

    ~JackServerName()
    {
        if (lock >= 0)
            ::close (lock);
    }

    JackServerName (const JackServerName&) = delete;
    JackServerName& operator= (const JackServerName&) = delete;

    const std::string& get() const noexcept { return name; }

private:
    static constexpr int slots = 2;
    std::string name;
    int lock = -1;

    bool take (const std::string& candidate, bool wait)
    {
        const auto path = std::filesystem::temp_directory_path() / ("corvane-jack-" + candidate + ".lock");
        const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (::flock (fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
        {
            ::close (fd);
            return false;
        }
        lock = fd;
        name = candidate;
        return true;
    }
};

/** A JACK server on its dummy backend at 48 kHz, 512-sample periods, for as long as the object
    lives; ready once a client can list its ports. Its name is this process's own (see
    JackServerName); the tests of a suite take turns (they share the test's X server lock). */
class DummyJackServer
{
public:
    explicit DummyJackServer (const std::string& suiteName)
        : lease (suiteName)
        , name (lease.get().c_str())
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
    JackServerName lease;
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
