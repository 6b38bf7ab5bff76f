#pragma once

#include "app/launch/SingleInstance.h"
#include "app/shell/StandaloneWindow.h"

#include <memory>

/** The standalone app: the framework's standalone application, with Corvane's holder and
    window (StandaloneHolder, StandaloneWindow). Its settings (audio devices, monitoring, the
    processor's state, the window's place) stay in the same file as before,
    ~/.config/Corvane.settings. The app starts from its own main() (see StandaloneApp.cpp),
    which answers the command line first and, since there is one app per user and display,
    hands a file to the app already running there instead of starting another. [message thread] */
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** Opens the review of a file another start of the app has handed over (empty: none) and
        brings the window to the front. */
    void openHandedOver (const std::string& file);

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneWindow> mainWindow;
    // The place of this user's app on this display, while the app holds it (see SingleInstance).
    std::unique_ptr<corvane::app::SingleInstance> place;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneApp)
};
