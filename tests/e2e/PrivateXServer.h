#pragma once

#include "e2e/ChildUnderTest.h"

#include <memory>

namespace testing_support
{
/** A bare X server of the test's own, for as long as the object lives: Xvfb with software
    OpenGL, no window manager, and no -noreset, so that like a freshly started X session it
    forgets every atom whenever its last client leaves. */
class PrivateXServer
{
public:
    PrivateXServer (int width, int height)
    {
        for (int number = 150; number < 200 && display.isEmpty(); ++number)
        {
            const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (number));
            if (socket.exists() || juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;

            const auto screen = juce::String (width) + "x" + juce::String (height) + "x24";
            server = std::make_unique<ChildUnderTest> (
                std::vector<std::string> { "Xvfb", (":" + juce::String (number)).toStdString(), "-screen", "0",
                                           screen.toStdString(), "+extension", "GLX", "-nolisten", "tcp" },
                std::map<std::string, std::string> {}, log, log);

            for (int i = 0; i < 100 && ! socket.exists() && ! server->hasEnded(); ++i)
                juce::Thread::sleep (50);

            // A server that lost the race for the number to another one ends at once.
            juce::Thread::sleep (100);
            if (socket.exists() && ! server->hasEnded())
                display = ":" + juce::String (number);
            else
                server = nullptr;
        }
    }

    ~PrivateXServer()
    {
        server = nullptr;
        log.deleteFile();
    }

    /** The DISPLAY value, empty if no server could be started. */
    const juce::String& getDisplay() const noexcept { return display; }

    /** What a client needs in its environment to draw on this server with software OpenGL. */
    std::map<std::string, std::string> clientEnvironment() const
    {
        return { { "DISPLAY", display.toStdString() }, { "LIBGL_ALWAYS_SOFTWARE", "1" } };
    }

private:
    juce::File log = juce::File::createTempFile (".log");
    std::unique_ptr<ChildUnderTest> server;
    juce::String display;
};
} // namespace testing_support
