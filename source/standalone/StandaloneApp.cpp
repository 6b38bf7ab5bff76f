#include "standalone/StandaloneApp.h"

#include "platform/WindowManagerAtoms.h"
#include "platform/XDisplayConnection.h"
#include "presentation/Palette.h"
#include "standalone/AppCommandLine.h"

#include <cstdlib>
#include <iostream>

namespace
{
/** Says on standard error, in one line, that there is no display to open the window on;
    returns the exit status that goes with it. */
int reportNoDisplay()
{
    std::cerr << corvane::app::noDisplayMessage (std::getenv ("DISPLAY")) << std::flush;
    return corvane::app::noDisplayStatus;
}
} // namespace

StandaloneApp::StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

bool StandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}

void StandaloneApp::anotherInstanceStarted (const juce::String&) {}

void StandaloneApp::initialise (const juce::String&)
{
    // Before anything of the window system starts (see WindowManagerAtoms).
    WindowManagerAtoms::intern();

    // main() has already found the X server; should the framework still find no screen on
    // it, the app ends as it would without one, rather than run its audio unseen.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        setApplicationReturnValue (reportNoDisplay());
        quit();
        return;
    }

    mainWindow =
        std::make_unique<StandaloneWindow> (getApplicationName(), juce::Colour (corvane::palette::background),
                                            std::make_unique<StandaloneHolder> (appProperties.getUserSettings()));
    mainWindow->setVisible (true);

    // A file named on the command line is reviewed at once (main() has read it already).
    const auto& arguments = getCommandLineParameterArray();
    std::vector<std::string> words;
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    const auto read = corvane::app::readCommandLine (words, JucePlugin_VersionString);
    if (read.file.has_value())
        mainWindow->reviewTake (
            juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (read.file->c_str())));
}

void StandaloneApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // Open dialogs and menus close first; then the quit is asked for again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }
    quit();
}

JUCE_CREATE_APPLICATION_DEFINE (StandaloneApp)

/** The command line is answered, and the display looked for, before the framework starts:
    --help and --version never touch the display or the audio devices, and without a display
    the app says so and ends instead of running its audio with no window to show it. */
int main (int argc, char* argv[])
{
    const auto commandLine =
        corvane::app::readCommandLine (std::vector<std::string> (argv + 1, argv + argc), JucePlugin_VersionString);
    if (! commandLine.startsTheApp)
    {
        std::cout << commandLine.standardOutput << std::flush;
        std::cerr << commandLine.standardError << std::flush;
        return commandLine.exitStatus;
    }

    if (XDisplayConnection::display() == nullptr)
        return reportNoDisplay();

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
