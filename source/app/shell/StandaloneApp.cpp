#include "app/shell/StandaloneApp.h"

#include "app/launch/AppCommandLine.h"
#include "app/launch/SingleInstance.h"
#include "platform/WindowManagerAtoms.h"
#include "platform/XDisplayConnection.h"
#include "presentation/Palette.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <variant>

namespace
{
/** Says on standard error, in one line, that there is no display to open the window on;
    returns the exit status that goes with it. */
int reportNoDisplay()
{
    std::cerr << corvane::app::noDisplayMessage (std::getenv ("DISPLAY")) << std::flush;
    return corvane::app::noDisplayStatus;
}

// How long a second app tries to reach the first: long enough for one that is just starting
// (it answers as soon as it holds the place, before its window opens) or on its way out.
constexpr auto handOverTimeout = std::chrono::seconds (5);

// What main() found before the framework started, for the app to take over.
std::optional<std::string> fileAtStart;
std::unique_ptr<corvane::app::SingleInstance> placeAtStart;

/** The place of this user's app on this display, taken by this process; or 0, the exit status,
    when the app that holds it has taken the file; or nothing when there is no place to take
    (the app then runs on its own, as it would where no place can be made). */
std::variant<std::unique_ptr<corvane::app::SingleInstance>, int> takeThePlace (const std::optional<std::string>& file)
{
    using corvane::app::SingleInstance;
    const auto* display = std::getenv ("DISPLAY");
    const auto directory = corvane::app::rendezvousDirectory (std::getenv ("XDG_RUNTIME_DIR"));
    const auto place = directory.has_value() ? corvane::app::rendezvousFor (*directory, display) : std::nullopt;
    if (! place.has_value())
        return std::unique_ptr<SingleInstance>();

    auto instance = std::make_unique<SingleInstance> (*place);
    switch (instance->claimOrHandOver (file.value_or (std::string()), handOverTimeout))
    {
        case SingleInstance::Outcome::claimed:
            return instance;
        case SingleInstance::Outcome::handedOver:
            return 0;
        case SingleInstance::Outcome::noAnswer:
            std::cerr << corvane::app::programName
                      << ": the app already running on this display does not answer; starting another\n"
                      << std::flush;
            break;
        case SingleInstance::Outcome::unavailable:
            break;
    }
    return std::unique_ptr<SingleInstance>();
}

/** A file named by a path, as the command line or a second app gives it. */
juce::File fileNamed (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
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
    // The framework's own check knows neither the user's display nor the file to hand over;
    // main() has made sure already that this is the one app on this display.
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
    if (fileAtStart.has_value())
        mainWindow->reviewTake (fileNamed (*fileAtStart));

    // A file a second app hands over (even one handed over while this window was still being
    // made) is reviewed the same way, and the window comes to the front.
    place = std::move (placeAtStart);
    if (place != nullptr)
        place->deliverTo (
            [] (const std::string& file)
            {
                juce::MessageManager::callAsync (
                    [file]
                    {
                        if (auto* app = dynamic_cast<StandaloneApp*> (juce::JUCEApplicationBase::getInstance()))
                            app->openHandedOver (file);
                    });
            });
}

void StandaloneApp::openHandedOver (const std::string& file)
{
    if (mainWindow == nullptr)
        return;
    if (! file.empty())
        mainWindow->reviewTake (fileNamed (file));
    mainWindow->comeToFront();
}

void StandaloneApp::shutdown()
{
    // No more files are handed over; another app may now take the place.
    place = nullptr;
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

    // One app per user and display: a second one hands its file to the first and ends.
    fileAtStart = corvane::app::fileToOpen (commandLine);
    auto place = takeThePlace (fileAtStart);
    if (const auto* handedOver = std::get_if<int> (&place))
        return *handedOver;
    placeAtStart = std::move (std::get<0> (place));

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
