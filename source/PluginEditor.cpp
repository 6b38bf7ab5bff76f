#include "PluginEditor.h"

#include "DisplayRangeIcon.h"
#include "devtools/DeveloperSwitches.h"
#include "platform/TopLevelWindow.h"
#include "platform/WindowManagerAtoms.h"
#include "presentation/Palette.h"
#include "presentation/WindowPlacement.h"
#include "theory/ChoiceIndex.h"

namespace
{
constexpr auto noticeText = "\xc2\xa9 2026 Corvane. All rights reserved.";
constexpr auto hostKeptNormalText = "Big does not fit this screen, and the host would not scale it.";
// The yardstick's line, just below the readout.
constexpr int yardstickSummaryGap = 8, yardstickSummaryHeight = 32;

namespace settings = corvane::settings;
using WindowSize = settings::WindowSize;
using AudioInputSource = settings::AudioInputSource;

// The length is passed along because a string view need not end in a null character.
juce::String idOf (const settings::ChoiceParameter& declared)
{
    return juce::String (declared.id.data(), declared.id.size());
}

// Finds the parameter by its ID and narrows it to a choice, which gives callers its labels and
// conversions. The processor owns its parameters, so a control may keep the reference for as long
// as the editor lives.
juce::AudioParameterChoice& choiceParameter (CorvanepluginAudioProcessor& processor,
                                             const settings::ChoiceParameter& declared)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (idOf (declared)));
    jassert (parameter != nullptr); // the processor always declares its four choice parameters
    return *parameter;
}

/** The processor, once the window-manager atoms exist. The framework's X11 window system looks
    them up once, when it starts, which can be while the base class or the first member below
    is built (anything that asks for the desktop starts it); evaluating this for the base's
    argument comes before all of that. */
CorvanepluginAudioProcessor& afterInterningWindowManagerAtoms (CorvanepluginAudioProcessor& processor)
{
    WindowManagerAtoms::intern();
    return processor;
}

// Handed to ChoiceButtons as a factory. The index is cast straight to the enumerator, so choice i
// of the parameter has to mean the DisplayRange whose value is i.
std::unique_ptr<juce::Button> makeDisplayRangeIcon (int index)
{
    return std::make_unique<DisplayRangeIcon> (static_cast<corvane::DisplayRange> (index));
}
} // namespace

CorvanepluginAudioProcessorEditor::CorvanepluginAudioProcessorEditor (CorvanepluginAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (afterInterningWindowManagerAtoms (processorToEdit))
    , processor (processorToEdit)
    , noteSpellingToggle (choiceParameter (processorToEdit, settings::noteSpelling))
    , windowSizeOverride (readWindowSizeOverride (processorToEdit))
    , takesAScreenshot (ScreenshotRun::requestedOutput (processorToEdit) != juce::File())
    , displayRangeButtons (choiceParameter (processorToEdit, settings::displayRange), makeDisplayRangeIcon)
    , windowSizeNote (juce::Colour (corvane::palette::toggleText), 12.0f)
    , openGLComponent (processorToEdit)
    , screenshotRun (processorToEdit, *this, openGLComponent)
{
    setLookAndFeel (&lookAndFeel);

    CorvaneLookAndFeel::styleHeading (rootNoteHeading, "Root Note");
    CorvaneLookAndFeel::styleHeading (tuningSystemHeading, "Tuning System");
    CorvaneLookAndFeel::styleHeading (scaleHeading, "Scale");
    CorvaneLookAndFeel::styleHeading (displayRangeHeading, "Display Range");
    CorvaneLookAndFeel::styleHeading (currentNoteHeading, "Current Note");
    for (auto* heading :
         { &rootNoteHeading, &tuningSystemHeading, &scaleHeading, &displayRangeHeading, &currentNoteHeading })
        addAndMakeVisible (heading);

    rootNoteLabel.setFont (juce::Font (juce::FontOptions (26.0f, juce::Font::bold)));
    rootNoteLabel.setJustificationType (juce::Justification::centred);
    rootNoteLabel.setColour (juce::Label::textColourId, juce::Colour (corvane::palette::accent));
    addAndMakeVisible (rootNoteLabel);

    setUpRootStepButton (rootDownButton, -1, "Root note down one semitone");
    setUpRootStepButton (rootUpButton, +1, "Root note up one semitone");

    CorvaneLookAndFeel::styleFooter (versionLabel, juce::String ("Corvane ") + JucePlugin_VersionString);
    CorvaneLookAndFeel::styleFooter (noticeLabel, juce::String (juce::CharPointer_UTF8 (noticeText)));
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (noticeLabel);

    addAndMakeVisible (noteSpellingToggle);
    addAndMakeVisible (displayRangeButtons);
    addAndMakeVisible (noteReadout);
    addAndMakeVisible (inputLevelLed);

    bigWindowToggle.setClickingTogglesState (false);
    bigWindowToggle.onClick = [this] { bigWindowClicked(); };
    addAndMakeVisible (bigWindowToggle);

    sidechainToggle.setClickingTogglesState (false);
    sidechainToggle.onClick = [this] { sidechainClicked(); };
    addChildComponent (sidechainToggle);
    sidechainToggle.setVisible (processor.offersSidechainInput());

    windowSizeNote.setText (hostKeptNormalText);
    addChildComponent (windowSizeNote);

    alertText.setColour (juce::Label::textColourId, juce::Colour (corvane::palette::lightText));
    alertText.setJustificationType (juce::Justification::bottomLeft);
    addChildComponent (alertText);
    addChildComponent (alertButton);

    setUpChoiceBox (tuningSystemBox, settings::tuningSystem, tuningSystemAttachment);
    setUpChoiceBox (scaleBox, settings::scale, scaleAttachment);
    // After the attachment's first update: a choice the user makes in the box puts the tuning
    // system back in force, also when the parameter already holds it.
    tuningSystemBox.onChange = [this]
    {
        if (tuningSystemBox.takeUserChoice())
            processor.yardstick.setTuning (std::nullopt);
    };

    yardstickSummary.onClick = [this] { yardstickPanel == nullptr ? openYardstickPanel() : closeYardstickPanel(); };
    addAndMakeVisible (yardstickSummary);

    addAndMakeVisible (openGLComponent);

    // Everything shown starts as "nothing yet", so this first refresh sets the window size,
    // the root name and the source switch.
    timerCallback();
    startTimer (refreshIntervalMs);
}

CorvanepluginAudioProcessorEditor::~CorvanepluginAudioProcessorEditor()
{
    // A tick uses the members, so the timer stops before they start to go; the Timer base class
    // would stop it only after them.
    stopTimer();
    // lookAndFeel is a member and is destroyed before the component base that points to it, so the
    // link is cut first.
    setLookAndFeel (nullptr);
}

// Gives the size forced from outside, or nothing when the saved setting is to decide. A recognised
// word wins, an unrecognised one means no override even during a screenshot run, and only an
// absent one lets the screenshot default apply.
std::optional<WindowSize>
CorvanepluginAudioProcessorEditor::readWindowSizeOverride (const CorvanepluginAudioProcessor& p)
{
    // In the order of the enumerators' values.
    const auto size = DeveloperSwitches::choice (DeveloperSwitches::windowSize, { "Normal", "Big" });
    // This test comes first because the marker for an unknown word is itself a value: the next
    // test would accept it and cast it to an enumerator.
    if (size == DeveloperSwitches::unrecognisedChoice)
        return std::nullopt;
    if (size.has_value())
        return static_cast<WindowSize> (*size);

    // A screenshot is always of the Normal window unless the variable above says otherwise.
    if (ScreenshotRun::requestedOutput (p) != juce::File())
        return WindowSize::normal;
    return std::nullopt;
}

// The first step happens on the press, not the release, and holding the button repeats it: after
// 400 ms, then about every 120 ms. Held for 900 ms, it steps about six times, at 0, 400, 520, 640,
// 760 and 880 ms. The -1 leaves out the speeding-up that a minimum delay would bring.
void CorvanepluginAudioProcessorEditor::setUpRootStepButton (RootStepIcon& button, int step, const juce::String& title)
{
    button.setTitle (title);
    button.setTriggeredOnMouseDown (true);
    button.setRepeatSpeed (400, 120, -1);
    // The label does not change here: it follows latchedRootNote, which the audio thread updates,
    // at a later refresh.
    button.onClick = [this, step] { processor.requestRootSteps (step); };
    addAndMakeVisible (button);
}

void CorvanepluginAudioProcessorEditor::setUpChoiceBox (
    juce::ComboBox& box, const corvane::settings::ChoiceParameter& declared,
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment)
{
    const auto& parameter = choiceParameter (processor, declared);
    // Item IDs are the choice index plus one, because a ComboBox keeps ID 0 for "nothing
    // selected"; refreshYardstick relies on that meaning.
    for (int i = 0; i < parameter.choices.size(); ++i)
        box.addItem (parameter.choices[i], i + 1);
    addAndMakeVisible (box);
    // Made after the items, since the attachment selects the parameter's current choice in the box
    // as it is built. It is stored in a member declared after the box, so it lets go of the box
    // before the box is destroyed.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.parameters,
                                                                                           idOf (declared), box);
}

//==============================================================================
void CorvanepluginAudioProcessorEditor::timerCallback()
{
    refreshRootNote();

    // Under a display override the plot does not show the live input alone, so the indicator
    // reports a sufficient level instead of the one measured.
    const auto level =
        processor.displayOverride.load (std::memory_order_acquire) != CorvanepluginAudioProcessor::DisplayOverride::none
            ? corvane::InputLevel::loudEnough
            : static_cast<corvane::InputLevel> (processor.inputLevel.load());
    inputLevelLed.setLevel (level);

    refreshInputSource();
    refreshNoteReadout();
    refreshYardstick();
    // Polled like the rest, so a size restored with a project reaches the window at the next tick
    // without a message from the processor.
    applyWindowSize();
}

// The written name depends on the root, the naming and the scale, so a change in one of the three
// is enough to rewrite it. The root is passed twice: as the note to name and as the root it is
// named against.
void CorvanepluginAudioProcessorEditor::refreshRootNote()
{
    const auto root = processor.latchedRootNote.load();
    const auto naming = processor.noteNaming();
    const auto scale = corvane::choiceFromIndex<corvane::Scale> (processor.scaleValue);
    // The optionals start empty, and an empty optional equals no value, so the first call writes
    // the label whatever the settings are.
    if (root == shownRootNote && naming == shownNaming && scale == shownScale)
        return;

    shownRootNote = root;
    shownNaming = naming;
    shownScale = scale;
    rootNoteLabel.setText (juce::String::fromUTF8 (corvane::writtenNoteName (root, naming, root, scale).c_str()),
                           juce::dontSendNotification);
}

void CorvanepluginAudioProcessorEditor::refreshInputSource()
{
    const auto source = processor.audioInputSource.load();
    if (source == shownInputSource)
        return;

    shownInputSource = source;
    // Without dontSendNotification a change of state would run onClick, and sidechainClicked would
    // switch the source straight back.
    sidechainToggle.setToggleState (source == AudioInputSource::sidechain, juce::dontSendNotification);
}

// Passes the reading on at each tick, about 30 times a second, without a comparison here.
// shownReading() picks the staged or the live reading, so the readout and the plot can follow the
// same choice.
void CorvanepluginAudioProcessorEditor::refreshNoteReadout()
{
    noteReadout.show (processor.shownReading(), processor.noteNaming(), processor.inTuneCents.load());
}

void CorvanepluginAudioProcessorEditor::refreshYardstick()
{
    // What the line and the panel show: the yardstick, the tuning system its tuning replaces,
    // and the highest note beside it in the panel, named in the window's spelling.
    const auto revision = std::make_tuple (processor.yardstick.revision(), processor.tuningSystemValue->load(),
                                           processor.getHighestNote(), processor.noteNaming().spelling);
    if (revision == shownYardstickRevision)
        return;
    shownYardstickRevision = revision;

    const auto choice = processor.yardstick.choice();
    const auto system = corvane::choiceFromIndex<corvane::TuningSystem> (processor.tuningSystemValue);
    yardstickSummary.setSummary (juce::String::fromUTF8 (
        corvane::summariseYardstick (choice, system, processor.yardstick.transposition()).c_str()));

    // While a tuning replaces the tuning system, its box names it; once it is gone, the box
    // shows the parameter's choice again.
    if (choice.tuning.has_value())
        tuningSystemBox.setText (juce::String::fromUTF8 (choice.tuning->describe().c_str()),
                                 juce::dontSendNotification);
    else if (tuningSystemBox.getSelectedId() == 0)
        tuningSystemBox.setSelectedItemIndex (static_cast<int> (system), juce::dontSendNotification);

    if (yardstickPanel != nullptr)
        yardstickPanel->refresh();
}

void CorvanepluginAudioProcessorEditor::openYardstickPanel()
{
    auto& tuningSystem = choiceParameter (processor, settings::tuningSystem);
    yardstickPanel = std::make_unique<YardstickPanel> (YardstickPanel::Model {
        processor.yardstick,
        [this] { return corvane::choiceFromIndex<corvane::TuningSystem> (processor.tuningSystemValue); },
        [&tuningSystem] (corvane::TuningSystem system)
        {
            tuningSystem.beginChangeGesture();
            tuningSystem.setValueNotifyingHost (tuningSystem.convertTo0to1 (static_cast<float> (system)));
            tuningSystem.endChangeGesture();
        },
        [this] { return processor.getHighestNote(); }, [this] (int note) { processor.setHighestNote (note); },
        [this] { return processor.noteNaming().spelling; } });
    yardstickPanel->onClose = [this] { closeYardstickPanel(); };
    addAndMakeVisible (*yardstickPanel);
    resized();
    yardstickPanel->grabKeyboardFocus();
}

void CorvanepluginAudioProcessorEditor::closeYardstickPanel()
{
    // Called from the panel's own button: it goes once the click is over.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<CorvanepluginAudioProcessorEditor> (this)]
        {
            // Both can have gone by the time the message arrives: the editor may have been closed,
            // and a second close queued before the first one ran finds no panel left.
            if (safeThis != nullptr && safeThis->yardstickPanel != nullptr)
            {
                safeThis->yardstickPanel = nullptr;
                safeThis->yardstickSummary.grabKeyboardFocus();
            }
        });
}

void CorvanepluginAudioProcessorEditor::parentHierarchyChanged()
{
    // Put into a host's window or onto another screen: the screen the Big window must fit
    // may have changed, and is looked at again at the next tick.
    refitWanted = true;
}

void CorvanepluginAudioProcessorEditor::applyWindowSize()
{
    const auto requested = windowSizeOverride.value_or (processor.windowSize.load());
    const auto refit = std::exchange (refitWanted, false) && requested == WindowSize::big;
    if (requested == requestedWindowSize && ! refit)
    {
        awaitHostsAnswer();
        return;
    }

    requestedWindowSize = requested;
    hostKeptNormal = false;
    const auto big = requested == WindowSize::big;
    const auto fit =
        big && ! windowSizeOverride.has_value() && processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone
            ? scaleFittingBigToTheScreen()
            : 1.0f;
    showWindowSize (requested, fit);

    // A host that takes a new size at once has taken it by now; others get a few ticks.
    ticksAwaitingHost = fit < 1.0f ? ticksForTheHostToResize : 0;
    awaitHostsAnswer();
}

void CorvanepluginAudioProcessorEditor::showWindowSize (WindowSize size, float scaleToFit)
{
    const auto big = size == WindowSize::big;
    const auto sameAsShown = size == shownWindowSize && juce::approximatelyEqual (scaleToFit, fitScale);
    shownWindowSize = size;
    bigWindowToggle.setToggleState (big, juce::dontSendNotification);
    windowSizeNote.setVisible (hostKeptNormal);
    if (sameAsShown)
        return;

    const auto& metrics = big ? corvane::bigPlotMetrics : corvane::normalPlotMetrics;
    openGLComponent.setPlotMetrics (metrics);
    processor.litBandScale = metrics.litBandScale;

    // Scaled first, so that the host is asked for the fitted size rather than the whole one.
    fitScale = scaleToFit;
    applyScale();
    if (big)
        setSize (bigWidth, bigHeight);
    else
        setSize (normalWidth, normalHeight);
}

void CorvanepluginAudioProcessorEditor::awaitHostsAnswer()
{
    if (ticksAwaitingHost == 0)
        return;
    if (isShownWhole())
    {
        ticksAwaitingHost = 0;
        return;
    }
    if (--ticksAwaitingHost > 0)
        return;

    // The host kept its window as it was: the Normal window, which it holds, and a word why.
    hostKeptNormal = true;
    showWindowSize (WindowSize::normal, 1.0f);
}

bool CorvanepluginAudioProcessorEditor::isShownWhole() const
{
    // The host's side of the editor holds it whole once the host has taken its size.
    const auto* parent = getParentComponent();
    return parent == nullptr || parent->getLocalBounds().contains (getBoundsInParent());
}

float CorvanepluginAudioProcessorEditor::scaleFittingBigToTheScreen() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    auto* const peer = getPeer();
    const auto* display =
        peer != nullptr ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return 1.0f;

    // What the host's window adds around the editor (title bar, menus, edges) keeps its size.
    corvane::ScreenSize frame;
    if (peer != nullptr)
        if (const auto outer =
                TopLevelWindow::outerSizeOf (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())))
        {
            const auto shown = getScreenBounds();
            frame.width = std::max (0, juce::roundToInt (outer->width / display->scale) - shown.getWidth());
            frame.height = std::max (0, juce::roundToInt (outer->height / display->scale) - shown.getHeight());
        }

    const auto content =
        corvane::ScreenSize { juce::roundToInt (bigWidth * hostScale), juce::roundToInt (bigHeight * hostScale) };
    const auto room = corvane::ScreenSize { display->userArea.getWidth(), display->userArea.getHeight() };
    return static_cast<float> (corvane::scaleToFitInWholePixels (content, frame, room));
}

void CorvanepluginAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    applyScale();
}

void CorvanepluginAudioProcessorEditor::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor (hostScale * fitScale);
    // The readout's size in pixels depends on the scale.
    resized();
}

juce::Rectangle<int> CorvanepluginAudioProcessorEditor::appControlsBounds() const
{
    return inputLevelLed.getBounds().withHeight (appControlsHeight).translated (0, -appControlsHeight - 4);
}

float CorvanepluginAudioProcessorEditor::readoutMagnification (int readoutTop) const
{
    // Below the readout come the yardstick's line and, above the level indicator, the app's
    // row; the readout grows only into the space between.
    const auto lowestBottom =
        appControlsBounds().getY() - yardstickSummaryGap - yardstickSummaryHeight - yardstickSummaryGap;
    const auto mostRoom =
        static_cast<float> (lowestBottom - readoutTop) / static_cast<float> (NoteReadout::usualHeight);
    const auto scale = hostScale * fitScale;
    const auto wanted = scale > 0.0f ? 1.0f / scale : 1.0f;
    return std::max (1.0f, std::min (wanted, mostRoom));
}

void CorvanepluginAudioProcessorEditor::bigWindowClicked()
{
    // Under an override the switch shows the forced size, and every click flips the saved
    // setting all the same. Otherwise a click asks for the other size than the switch shows,
    // which is the saved setting flipped, or, where the host kept the Normal window, Big again.
    if (windowSizeOverride.has_value())
        processor.windowSize = processor.windowSize.load() == WindowSize::big ? WindowSize::normal : WindowSize::big;
    else
        processor.windowSize = bigWindowToggle.getToggleState() ? WindowSize::normal : WindowSize::big;
    refitWanted = hostKeptNormal;
    applyWindowSize();
}

void CorvanepluginAudioProcessorEditor::sidechainClicked()
{
    // The switch still has its old state, so "on" means that the click leaves the sidechain for
    // the main input.
    processor.audioInputSource =
        sidechainToggle.getToggleState() ? AudioInputSource::main : AudioInputSource::sidechain;
    refreshInputSource();
}

void CorvanepluginAudioProcessorEditor::showAlert (const juce::String& message, const juce::String& buttonText,
                                                   std::function<void()> onButtonClick)
{
    alertText.setText (message, juce::dontSendNotification);
    alertButton.setButtonText (buttonText);
    alertButton.onClick = std::move (onButtonClick);
    alertText.setVisible (true);
    alertButton.setVisible (true);
    // The alert takes the place of the yardstick's line while there is nothing to measure.
    yardstickSummary.setVisible (false);
    // A SafePointer turns null when its component is deleted, so this test also covers a row that
    // its owner has already destroyed.
    if (appControls != nullptr)
        appControls->setVisible (false);
}

void CorvanepluginAudioProcessorEditor::hideAlert()
{
    alertText.setVisible (false);
    alertButton.setVisible (false);
    yardstickSummary.setVisible (true);
    // Releases whatever the handler had captured.
    alertButton.onClick = nullptr;
    if (appControls != nullptr)
        appControls->setVisible (true);
}

// Replaces the row, or with nullptr only takes the old one away. The old row is detached, not
// deleted, because it belongs to the caller; passing the current row again just lays it out
// afresh.
void CorvanepluginAudioProcessorEditor::setAppControls (juce::Component* row)
{
    if (appControls != nullptr && appControls != row)
        removeChildComponent (appControls);
    appControls = row;
    if (row != nullptr)
    {
        addChildComponent (row);
        // A row that arrives while the alert is up stays hidden until hideAlert shows it.
        row->setVisible (! alertText.isVisible());
        resized();
    }
}

//==============================================================================
void CorvanepluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (corvane::palette::background));

    // Has to match the plot's bounds in resized(). In the Normal window both give x 264, y 14,
    // width 900 - 250 - 28 = 622 and height 560 - 28 = 532. The limit of 0 covers a window smaller
    // than its margins.
    const auto plot = juce::Rectangle<float> (static_cast<float> (columnWidth + margin), static_cast<float> (margin),
                                              static_cast<float> (std::max (0, getWidth() - columnWidth - 2 * margin)),
                                              static_cast<float> (std::max (0, getHeight() - 2 * margin)));
    g.setColour (juce::Colour (corvane::palette::outline));
    // Drawn one pixel outside, since the plot component covers its own area and would hide the
    // line.
    g.drawRect (plot.expanded (1.0f), 1.0f);
}

void CorvanepluginAudioProcessorEditor::resized()
{
    auto column = getLocalBounds().removeFromLeft (columnWidth).reduced (margin);

    // The bottom stack first: how far the readout may grow depends on it.
    {
        auto bottom = column;
        noticeLabel.setBounds (bottom.removeFromBottom (15));
        versionLabel.setBounds (bottom.removeFromBottom (15));
        bottom.removeFromBottom (16);
        bigWindowToggle.setBounds (bottom.removeFromBottom (24));
        bottom.removeFromBottom (3);
        sidechainToggle.setBounds (bottom.removeFromBottom (24));
        bottom.removeFromBottom (3);
        inputLevelLed.setBounds (bottom.removeFromBottom (24));
        bottom.removeFromBottom (8);
        alertButton.setBounds (bottom.removeFromBottom (24));
        bottom.removeFromBottom (4);
        alertText.setBounds (bottom.removeFromBottom (36));
    }

    rootNoteHeading.setBounds (column.removeFromTop (14));
    column.removeFromTop (4);
    auto rootRow = column.removeFromTop (32);
    const auto toggleStrip = rootRow.removeFromRight (24);
    noteSpellingToggle.setBounds (toggleStrip.getX() + (toggleStrip.getWidth() - 24) / 2,
                                  toggleStrip.getY() + (toggleStrip.getHeight() - 24) / 2, 24, 24);
    rootDownButton.setBounds (rootRow.removeFromLeft (32));
    rootRow.removeFromLeft (4);
    rootNoteLabel.setBounds (rootRow.removeFromLeft (72));
    rootRow.removeFromLeft (4);
    rootUpButton.setBounds (rootRow.removeFromLeft (32));

    const auto placeHeading = [&column] (juce::Label& heading)
    {
        column.removeFromTop (16);
        heading.setBounds (column.removeFromTop (14));
        column.removeFromTop (4);
    };
    const auto section = [&column, &placeHeading] (juce::Label& heading, int controlHeight)
    {
        placeHeading (heading);
        return column.removeFromTop (controlHeight);
    };
    tuningSystemBox.setBounds (section (tuningSystemHeading, 26));
    scaleBox.setBounds (section (scaleHeading, 26));
    displayRangeButtons.setBounds (section (displayRangeHeading, 44).removeFromLeft (140));
    placeHeading (currentNoteHeading);
    const auto magnification = readoutMagnification (column.getY());
    noteReadout.setMagnification (magnification);
    noteReadout.setBounds (column.removeFromTop (NoteReadout::heightAt (magnification)));
    // Just below the readout, in the space the alert takes while it is shown.
    yardstickSummary.setBounds (column.getX(), column.getY() + yardstickSummaryGap, column.getWidth(),
                                yardstickSummaryHeight);
    // Below that, a word on why the window is not Big, when the host would not have it.
    windowSizeNote.setBounds (column.getX(), yardstickSummary.getBottom() + 4, column.getWidth(),
                              windowSizeNote.heightFor (column.getWidth()));

    // The app's row sits in the free band above the level indicator, where the alert's button
    // stands while it is shown (the row is hidden then).
    if (appControls != nullptr)
        appControls->setBounds (appControlsBounds());

    openGLComponent.setBounds (getLocalBounds().withTrimmedLeft (columnWidth).reduced (margin));

    // Over the column's upper controls, leaving the readout and the plot in view.
    if (yardstickPanel != nullptr)
        yardstickPanel->setBounds (margin, margin, YardstickPanel::preferredWidth, yardstickPanel->getHeightWanted());
}
