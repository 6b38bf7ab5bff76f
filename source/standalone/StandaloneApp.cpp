#include "standalone/StandaloneApp.h"

#include "platform/WindowManagerAtoms.h"
#include "presentation/Palette.h"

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

    auto holder = std::make_unique<StandaloneHolder> (appProperties.getUserSettings());
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        holderWithoutWindow = std::move (holder);
        return;
    }

    mainWindow = std::make_unique<StandaloneWindow> (getApplicationName(), juce::Colour (corvane::palette::background),
                                                     std::move (holder));
    mainWindow->setVisible (true);
}

void StandaloneApp::shutdown()
{
    holderWithoutWindow = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

StandaloneHolder* StandaloneApp::currentHolder() const
{
    if (mainWindow != nullptr)
        return static_cast<StandaloneHolder*> (mainWindow->getPluginHolder());
    return holderWithoutWindow.get();
}

void StandaloneApp::systemRequestedQuit()
{
    if (auto* holder = currentHolder())
        holder->savePluginState();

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
