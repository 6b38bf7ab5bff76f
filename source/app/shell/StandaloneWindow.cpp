#include "app/shell/StandaloneWindow.h"

#include "PluginEditor.h"

#include <utility>

namespace
{
corvane::ScreenArea toScreenArea (juce::Rectangle<int> r)
{
    return { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

corvane::ScreenSize sizeOf (const juce::Component& component)
{
    return { component.getWidth(), component.getHeight() };
}
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                    std::unique_ptr<StandaloneHolder> holderToUse)
    : juce::StandaloneFilterWindow (title, backgroundColour, std::move (holderToUse))
    , holder (static_cast<StandaloneHolder&> (*pluginHolder))
    , practice (holder)
{
    practice.onDialogClosed = [this] { wholeAgainAfterDialog(); };
    attachPractice();
    // The framework has centred the window, or put it where it was last time, at the
    // editor's own size.
    fitToScreen();
    showAudioInputAlert();
    holder.deviceManager.addChangeListener (this);
}

StandaloneWindow::~StandaloneWindow()
{
    cancelPendingUpdate();
    holder.deviceManager.removeChangeListener (this);
}

CorvanepluginAudioProcessorEditor* StandaloneWindow::editor() const
{
    return dynamic_cast<CorvanepluginAudioProcessorEditor*> (getAudioProcessor()->getActiveEditor());
}

void StandaloneWindow::attachPractice()
{
    practice.attachTo (editor(), getContentComponent());
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    fitToScreen();
    practice.layOut();
    // The framework resizes the editor's wrapper and this window in steps, some of them while
    // a fit is under way (and so skipped) or before the wrapper has its new size; once they
    // have all been handled, the fit is made again from what stands then.
    triggerAsyncUpdate();
}

void StandaloneWindow::handleAsyncUpdate()
{
    fitToScreen();
    practice.layOut();
}

void StandaloneWindow::fitToScreen()
{
    // Scaling the editor resizes this window again, from within.
    auto* const shown = editor();
    if (fittingToScreen || shown == nullptr || getContentComponent() == nullptr)
        return;
    const juce::ScopedValueSetter<bool> fitting (fittingToScreen, true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds());
    if (display == nullptr)
        return;
    const auto workArea = toScreenArea (display->userArea);

    // The title bar and the edges, which keep their size whatever the editor's scale.
    const auto frame = corvane::ScreenSize { getWidth() - getContentComponent()->getWidth(),
                                             getHeight() - getContentComponent()->getHeight() };
    const auto editorSize = sizeOf (*shown);
    // The screenshot run's picture is of the editor at its own size, unscaled.
    const auto scale =
        shown->keepsItsFixedSizes()
            ? 1.0f
            : static_cast<float> (corvane::scaleToFit (editorSize, frame, { workArea.width, workArea.height }));
    // The editor's transform is only ever this scale, equal along both axes.
    if (! juce::approximatelyEqual (shown->getTransform().mat00, scale))
    {
        shown->setScaleFactor (scale);
    }
    else if (fitted.has_value() && fitted->second == editorSize && fitted->first != sizeOf (*this))
    {
        // The same editor at the same scale, yet the window has another size: the window system
        // has answered an earlier resize late, after the fit. The fitted size stands.
        setSize (fitted->first.width, fitted->first.height);
    }
    fitted = std::make_pair (sizeOf (*this), editorSize);

    // Only now, at the size it keeps, does the window find its place.
    const auto window = toScreenArea (getBounds());
    const auto previousSize = std::exchange (shownEditorSize, editorSize);
    const auto placed = previousSize.has_value() && *previousSize != editorSize
                            ? positions.contentResized (*previousSize, editorSize, window, workArea)
                            : corvane::placeInWorkArea (window, workArea);
    if (placed.x != window.x || placed.y != window.y)
        setTopLeftPosition (placed.x, placed.y);
}

void StandaloneWindow::showAudioInputAlert()
{
    auto* shown = editor();
    if (shown == nullptr)
        return;

    if (holder.hasAudioInput())
    {
        shown->hideAlert();
        return;
    }
    shown->showAlert ("No audio input is open: Corvane hears nothing.", TRANS ("Audio/MIDI Settings..."),
                      [this] { holder.showAudioSettingsDialog(); });
}

void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showAudioInputAlert();
}

juce::PopupMenu StandaloneWindow::createOptionsMenu()
{
    auto* shown = editor();

    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
    menu.addItem (monitorItem, "Monitor the input", true, holder.isMonitoring());
    menu.addItem (bigWindowItem, "Big window", shown != nullptr, shown != nullptr && shown->isBigWindowSwitchOn());
    menu.addSeparator();
    menu.addItem (recordItem, practice.isRecording() ? "Stop recording" : "Record");
    menu.addItem (openTakeItem, juce::String (juce::CharPointer_UTF8 ("Open take\xe2\x80\xa6")));
    menu.addItem (takesItem, "Takes", true, practice.isReviewing());
    menu.addItem (droneItem, "Play the root", true, practice.isDroneOn());
    menu.addItem (droneFifthItem, "With the fifth", true, practice.isDroneFifthOn());
    juce::PopupMenu levels;
    for (size_t i = 0; i < std::size (corvane::app::droneLevelsDb); ++i)
    {
        const auto level = corvane::app::droneLevelsDb[i];
        levels.addItem (firstDroneLevelItem + static_cast<int> (i), juce::String (juce::roundToInt (level)) + " dB",
                        true, std::abs (practice.droneLevel() - level) < 0.5f);
    }
    menu.addSubMenu ("Drone level", levels);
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
            if (auto* shown = editor())
                shown->clickBigWindowSwitch();
            break;
        case recordItem:
            practice.toggleRecording();
            break;
        case openTakeItem:
            practice.chooseTakeToOpen();
            break;
        case takesItem:
            if (practice.isReviewing())
                practice.showLive();
            else
                practice.showTakes();
            break;
        case droneItem:
            practice.setDrone (! practice.isDroneOn());
            break;
        case droneFifthItem:
            practice.setDroneFifth (! practice.isDroneFifthOn());
            break;
        default:
            if (item >= firstDroneLevelItem &&
                item < firstDroneLevelItem + static_cast<int> (std::size (corvane::app::droneLevelsDb)))
            {
                practice.setDroneLevel (corvane::app::droneLevelsDb[item - firstDroneLevelItem]);
                break;
            }
            handleMenuResult (item);
            // Resetting puts a new editor in the window, which knows nothing of the alert nor
            // of the practice controls.
            attachPractice();
            showAudioInputAlert();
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

void StandaloneWindow::reviewTake (const juce::File& take)
{
    practice.review (take);
}

void StandaloneWindow::wholeAgainAfterDialog()
{
    // The window gets the keys back from the dialog, as a window manager would give them to
    // it, and is drawn again whole. The plot draws only when what it shows changes, and a
    // component drawn with OpenGL draws again only when it is itself repainted: each one is.
    comeToFront();
    std::function<void (juce::Component&)> repaintAll = [&repaintAll] (juce::Component& component)
    {
        component.repaint();
        for (auto* child : component.getChildren())
            repaintAll (*child);
    };
    repaintAll (*this);
}

void StandaloneWindow::comeToFront()
{
    if (isMinimised())
        setMinimised (false);
    setVisible (true);
    toFront (true);
}

bool StandaloneWindow::keyPressed (const juce::KeyPress& key)
{
    return practice.keyPressed (key) || juce::StandaloneFilterWindow::keyPressed (key);
}

bool StandaloneWindow::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (corvane::app::isReviewableFileName (juce::File (path)) ||
            corvane::app::isMelodyFileName (juce::File (path)))
            return true;
    return false;
}

void StandaloneWindow::filesDropped (const juce::StringArray& files, int, int)
{
    practice.openDroppedFiles (files);
}
