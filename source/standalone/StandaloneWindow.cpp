#include "standalone/StandaloneWindow.h"

#include "PluginEditor.h"
#include "presentation/WindowPlacement.h"

namespace
{
corvane::ScreenArea toScreenArea (juce::Rectangle<int> r)
{
    return { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                    std::unique_ptr<StandaloneHolder> holderToUse)
    : juce::StandaloneFilterWindow (title, backgroundColour, std::move (holderToUse))
    , holder (static_cast<StandaloneHolder&> (*pluginHolder))
{
    // The framework has centred the window, or put it where it was last time.
    keepOnScreen();
}

StandaloneWindow::~StandaloneWindow() = default;

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    keepOnScreen();
}

void StandaloneWindow::keepOnScreen()
{
    const auto bounds = getBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return;

    const auto placed = corvane::placeInWorkArea (toScreenArea (bounds), toScreenArea (display->userArea));
    if (placed.x != bounds.getX() || placed.y != bounds.getY())
        setTopLeftPosition (placed.x, placed.y);
}

juce::PopupMenu StandaloneWindow::createOptionsMenu()
{
    auto* editor = dynamic_cast<CorvanepluginAudioProcessorEditor*> (getAudioProcessor()->getActiveEditor());

    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
    menu.addItem (monitorItem, "Monitor the input", true, holder.isMonitoring());
    menu.addItem (bigWindowItem, "Big window", editor != nullptr, editor != nullptr && editor->isBigWindowSwitchOn());
    menu.addSeparator();
    menu.addItem (saveStateItem, TRANS ("Save current state..."));
    menu.addItem (loadStateItem, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetItem, TRANS ("Reset to default state"));
    return menu;
}

void StandaloneWindow::handleOptionsChoice (int item)
{
    switch (item)
    {
        case monitorItem:
            holder.setMonitoring (! holder.isMonitoring());
            break;
        case bigWindowItem:
            if (auto* editor =
                    dynamic_cast<CorvanepluginAudioProcessorEditor*> (getAudioProcessor()->getActiveEditor()))
                editor->clickBigWindowSwitch();
            break;
        default:
            handleMenuResult (item);
            break;
    }
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    createOptionsMenu().showMenuAsync (juce::PopupMenu::Options(),
                                       [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] (int item)
                                       {
                                           if (safeThis != nullptr && item != 0)
                                               safeThis->handleOptionsChoice (item);
                                       });
}
