#pragma once

#include "standalone/StandaloneHolder.h"

#include <memory>

/** The standalone app's window: the framework's, with Corvane's own Options menu and a place
    on the screen that keeps it usable.

    The menu adds "Monitor the input" (see StandaloneHolder) and the "Big window" switch to the
    framework's items. Whenever the window changes size, and when it opens, it is moved so
    that its title bar and the column of controls stay on the screen it is on (see
    corvane::placeInWorkArea): a Big window is taller than many laptop screens, and the menu,
    with the switch to undo it, is then still in reach. [message thread] */
class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    /** The Options menu's items; the framework's own keep their numbers. */
    enum MenuItem
    {
        audioSettingsItem = 1,
        saveStateItem = 2,
        loadStateItem = 3,
        resetItem = 4,
        monitorItem = 5,
        bigWindowItem = 6,
    };

    StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                      std::unique_ptr<StandaloneHolder> holder);
    ~StandaloneWindow() override;

    void resized() override;

    /** The Options menu as it stands now. */
    juce::PopupMenu createOptionsMenu();

    /** Carries out a choice from the Options menu. */
    void handleOptionsChoice (int item);

private:
    StandaloneHolder& holder;

    // The framework's Options button calls this; it shows our menu instead of its own.
    void buttonClicked (juce::Button*) override;
    void keepOnScreen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
