#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support
{
/** A child process with its output in files, ended when the object goes, whatever happened:
    SIGTERM, then SIGKILL if it is still there a second later; and killed with the test's
    process if that goes first. */
class ChildUnderTest
{
public:
    /** Starts the program with the test's environment plus (or overridden by) the given
        variables; an empty value removes a variable. It starts in the test's working
        directory, or in the one given. */
    ChildUnderTest (std::vector<std::string> arguments, const std::map<std::string, std::string>& environment,
                    const juce::File& outFile, const juce::File& errFile, const juce::File& workingDirectory = {})
    {
        const std::string directory = workingDirectory.getFullPathName().toStdString();
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            if (environment.count (entry.substr (0, entry.find ('='))) == 0)
                envStrings.push_back (entry);
        }
        for (const auto& [name, value] : environment)
            if (! value.empty())
                envStrings.push_back (name + "=" + value);

        std::vector<char*> argv, envp;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& e : envStrings)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        // Opened before the fork: the child may only make async-signal-safe calls.
        const auto outFd = open (outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto errFd = open (errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto parent = getpid();
        pid = fork();
        if (pid == 0)
        {
            // Dies with the test, even one killed for taking too long, rather than linger and
            // hold a server name or a display for the next test.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (127);
            dup2 (outFd, 1);
            dup2 (errFd, 2);
            if (! directory.empty() && chdir (directory.c_str()) != 0)
                _exit (127);
            execvpe (argv[0], argv.data(), envp.data());
            _exit (127);
        }
        close (outFd);
        close (errFd);
    }

    ~ChildUnderTest()
    {
        if (pid <= 0 || terminate (1000))
            return;
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }

    bool hasEnded()
    {
        if (ended)
            return true;
        ended = waitpid (pid, &status, WNOHANG) == pid;
        return ended;
    }

    /** Sends SIGTERM and waits up to the given time; whether it has ended by then. */
    bool terminate (int timeoutMs)
    {
        if (! hasEnded())
            kill (pid, SIGTERM);
        return waitForEnd (timeoutMs);
    }

    /** Waits up to the given time; whether it has ended by then. */
    bool waitForEnd (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (! hasEnded() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (10);
        return hasEnded();
    }

    /** The exit status as waitpid reports it; valid once it has ended. */
    int exitStatus() const { return status; }

private:
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
};
} // namespace testing_support
