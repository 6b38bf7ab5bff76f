#include "DisplayRangeIcon.h"
#include "XSession.h"
#include "editor/EditorFixture.h"
#include "presentation/Palette.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;
using Access = EditorTestAccess;

namespace
{
// A processor with its editor open, torn down in the order the two need. The editor is not put on
// the desktop here; tests that need a native window do that themselves.
struct Window
{
    std::unique_ptr<CorvanepluginAudioProcessor> processor = makeProcessor();
    std::unique_ptr<CorvanepluginAudioProcessorEditor> editor;

    explicit Window (int savedWindowSize = 0)
    {
        // Stored before the editor is built, so that it opens at the saved size: 0 is Normal, 1 is
        // Big.
        processor->windowSize = corvane::settings::WindowSize { savedWindowSize };
        editor = std::make_unique<CorvanepluginAudioProcessorEditor> (*processor);
    }

    ~Window()
    {
        // The editor refers to the processor, so it goes first. The messages it leaves behind are
        // then delivered while the processor still exists.
        editor = nullptr;
        pumpMessagesFor (10);
    }

    juce::AudioParameterChoice& parameter (const char* id)
    {
        // The id must name an existing choice parameter, as the result of the cast is dereferenced
        // directly.
        return *dynamic_cast<juce::AudioParameterChoice*> (processor->parameters.getParameter (id));
    }

    /** A click as the button itself delivers it, through the message loop. */
    void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the button's handler runs inside the pump that
        // follows. Callers can check the effect as soon as click returns.
        button.triggerClick();
        pumpMessagesFor (20);
    }

    /** The audio thread's next block puts pending root requests in force. */
    void nextAudioBlock() { processSilence (*processor, 32); }
};

using Bounds = juce::Rectangle<int>;
} // namespace

// Pins the exact place of each listed child at both sizes, then checks separately that no two
// overlap, so an edit to the table itself cannot let an overlap through.
TEST (Editor, LayoutOfBothWindowSizes)
{
    // Each pair holds the Normal bounds, then the Big ones, as x, y, width, height. Big is 500
    // wider and 380 taller: the plot grows from 622 by 532 to 1122 by 912, and the group at the
    // foot of the column moves down by 380, as in 422 to 802. The rest of the column stays put.
    const std::map<std::string, std::pair<Bounds, Bounds>> expected = {
        { "rootNoteHeading", { { 14, 14, 222, 14 }, { 14, 14, 222, 14 } } },
        { "rootDownButton", { { 14, 32, 32, 32 }, { 14, 32, 32, 32 } } },
        { "rootNoteLabel", { { 50, 32, 72, 32 }, { 50, 32, 72, 32 } } },
        { "rootUpButton", { { 126, 32, 32, 32 }, { 126, 32, 32, 32 } } },
        { "noteSpellingToggle", { { 212, 36, 24, 24 }, { 212, 36, 24, 24 } } },
        { "tuningSystemHeading", { { 14, 80, 222, 14 }, { 14, 80, 222, 14 } } },
        { "tuningSystemBox", { { 14, 98, 222, 26 }, { 14, 98, 222, 26 } } },
        { "scaleHeading", { { 14, 140, 222, 14 }, { 14, 140, 222, 14 } } },
        { "scaleBox", { { 14, 158, 222, 26 }, { 14, 158, 222, 26 } } },
        { "displayRangeHeading", { { 14, 200, 222, 14 }, { 14, 200, 222, 14 } } },
        { "displayRangeButtons", { { 14, 218, 140, 44 }, { 14, 218, 140, 44 } } },
        { "currentNoteHeading", { { 14, 278, 222, 14 }, { 14, 278, 222, 14 } } },
        { "noteReadout", { { 14, 296, 222, 40 }, { 14, 296, 222, 40 } } },
        { "inputLevelLed", { { 14, 422, 222, 24 }, { 14, 802, 222, 24 } } },
        { "sidechainToggle", { { 14, 449, 222, 24 }, { 14, 829, 222, 24 } } },
        { "bigWindowToggle", { { 14, 476, 222, 24 }, { 14, 856, 222, 24 } } },
        { "versionLabel", { { 14, 516, 222, 15 }, { 14, 896, 222, 15 } } },
        { "noticeLabel", { { 14, 531, 222, 15 }, { 14, 911, 222, 15 } } },
        { "openGLComponent", { { 264, 14, 622, 532 }, { 264, 14, 1122, 912 } } },
    };

    for (const auto big : { false, true })
    {
        SCOPED_TRACE (big ? "Big" : "Normal");
        Window window (big ? 1 : 0);
        const auto children = Access::children (*window.editor);
        // Equal sizes, together with at() throwing for an unknown name below, mean that both maps
        // hold the same names.
        ASSERT_EQ (children.size(), expected.size());
        for (const auto& [name, component] : children)
        {
            const auto& bounds = big ? expected.at (name).second : expected.at (name).first;
            EXPECT_EQ (component->getBounds(), bounds) << name;
            EXPECT_TRUE (component->isVisible()) << name;
            EXPECT_EQ (component->getParentComponent(), window.editor.get()) << name;
        }

        // Starts the inner loop one past the outer, so a child is not compared with itself and
        // each pair is checked once.
        for (auto a = children.begin(); a != children.end(); ++a)
            for (auto b = std::next (a); b != children.end(); ++b)
                EXPECT_FALSE (a->second->getBounds().intersects (b->second->getBounds()))
                    << a->first << " / " << b->first;

        // The space between the display-range row and the level indicator holds the current
        // note's heading and readout, and nothing else.
        const Bounds gap { 14, 262, 222, (big ? 802 : 422) - 262 };
        // The gap starts at 262, where the range buttons end (218 + 44), and is 160 high in Normal
        // and 540 in Big. Rectangles that merely touch do not intersect, so the level indicator
        // starting at 422 passes.
        for (const auto& [name, component] : children)
        {
            const auto isReadout = name == "currentNoteHeading" || name == "noteReadout";
            EXPECT_EQ (gap.contains (component->getBounds()), isReadout) << name;
            if (! isReadout)
            {
                EXPECT_FALSE (component->getBounds().intersects (gap)) << name;
            }
        }

        EXPECT_FALSE (window.editor->isResizable());
    }
}

// The variable wins over the saved size when it names one; otherwise the saved size decides.
TEST (Editor, WindowSizeFromTheSavedSettingOrTheEnvironment)
{
    struct Case
    {
        const char* variable; // nullptr: unset
        int saved;
        bool big;
    };
    // Case and surrounding spaces do not matter, as "  big " shows. Empty, blank and unknown
    // values count as unset, so "huge" gives Big with 1 saved and Normal with 0. A longer word
    // that starts with a valid one, such as "bigger", is unknown too.
    const Case cases[] = {
        { nullptr, 0, false },  { nullptr, 1, true },   { "  big ", 0, true },  { "BIG", 0, true },
        { "Normal", 1, false }, { "NORMAL", 1, false }, { "huge", 1, true },    { "huge", 0, false },
        { "", 1, true },        { "   ", 0, false },    { "bigger", 0, false },
    };
    for (const auto& c : cases)
    {
        // Declared before the window, so the variable is in place while the editor is built and
        // stays until it has gone.
        ScopedEnvironment environment ("CORVANE_WINDOW_SIZE", c.variable);
        Window window (c.saved);
        const auto label =
            juce::String (c.variable != nullptr ? c.variable : "unset") + ", saved " + juce::String (c.saved);
        EXPECT_EQ (window.editor->getWidth(), c.big ? 1400 : 900) << label;
        EXPECT_EQ (window.editor->getHeight(), c.big ? 940 : 560) << label;
        EXPECT_EQ (Access::bigWindowToggle (*window.editor).getToggleState(), c.big) << label;
    }
}

TEST (Editor, BigWindowClickResizesAtOnceWithoutAnOverride)
{
    // Unset explicitly, as a value inherited from the shell running the tests would act as an
    // override.
    ScopedEnvironment environment ("CORVANE_WINDOW_SIZE", nullptr);
    Window window;
    auto& toggle = Access::bigWindowToggle (*window.editor);

    // No tick follows: the click itself must store the setting, resize the window and lay out the
    // plot again.
    window.click (toggle);
    EXPECT_EQ (static_cast<int> (window.processor->windowSize.load()), 1);
    EXPECT_EQ (window.editor->getBounds().getWidth(), 1400);
    EXPECT_EQ (window.editor->getHeight(), 940);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (Access::plot (*window.editor).getBounds(), Bounds (264, 14, 1122, 912));
    // The plot's size also decides a scale the processor holds, so a resize has to pass that on as
    // well as move components.
    EXPECT_EQ (window.processor->litBandScale.load(), corvane::bigPlotMetrics.litBandScale);

    window.click (toggle);
    EXPECT_EQ (static_cast<int> (window.processor->windowSize.load()), 0);
    EXPECT_EQ (window.editor->getWidth(), 900);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST (Editor, BigWindowClickUnderAnOverrideOnlyFlipsTheSetting)
{
    ScopedEnvironment environment ("CORVANE_WINDOW_SIZE", "Normal");
    Window window;
    auto& toggle = Access::bigWindowToggle (*window.editor);
    // The toggle shows the size in force and stays off, while the stored value goes 1, 0, 1. The
    // new value must therefore come from the stored one: taken from a toggle that is off before
    // each click, it would be 1 every time.
    for (const auto expected : { 1, 0, 1 })
    {
        window.click (toggle);
        EXPECT_EQ (static_cast<int> (window.processor->windowSize.load()), expected);
        EXPECT_EQ (window.editor->getWidth(), 900);
        EXPECT_FALSE (toggle.getToggleState());
    }
}

// Writes each value straight into the processor, as a restore or the audio side would, and expects
// the next tick to show it.
TEST (Editor, RefreshFollowsTheProcessor)
{
    Window window;
    auto& editor = *window.editor;
    EXPECT_EQ (Access::rootNoteLabel (editor).getText(), "C4");

    // The request is only pending until a block takes it up, so the block must come before the
    // tick. The root starts at 60, shown as C4, and 61 is one semitone above.
    window.processor->rootNoteRequest = 61;
    window.nextAudioBlock();
    Access::tick (editor);
    EXPECT_EQ (Access::rootNoteLabel (editor).getText(), "Db4");

    // The same note 61 under the other spelling: the label has to be rebuilt although the root has
    // not changed.
    window.parameter ("noteSpelling") = 1;
    Access::tick (editor);
    EXPECT_EQ (Access::rootNoteLabel (editor).getText(), "C#4");

    auto& led = Access::inputLevelLed (editor);
    EXPECT_EQ (led.getLevel(), corvane::InputLevel::silent);
    window.processor->inputLevel = static_cast<int> (corvane::InputLevel::tooQuiet);
    Access::tick (editor);
    EXPECT_EQ (led.getLevel(), corvane::InputLevel::tooQuiet);

    window.processor->displayOverride = corvane::settings::DisplayOverride::history;
    Access::tick (editor);
    EXPECT_EQ (led.getLevel(), corvane::InputLevel::loudEnough) << "a staged display always shows signal";
    window.processor->displayOverride = corvane::settings::DisplayOverride::none;

    auto& sidechain = Access::sidechainToggle (editor);
    EXPECT_FALSE (sidechain.getToggleState());
    window.processor->audioInputSource = corvane::settings::AudioInputSource::sidechain;
    Access::tick (editor);
    EXPECT_TRUE (sidechain.getToggleState()) << "a restored source shows without a click";
    // Showing the restored source must not act as a click. If it did, the source would have been
    // switched back or stored anew.
    EXPECT_EQ (static_cast<int> (window.processor->audioInputSource.load()), 1);

    window.processor->windowSize = corvane::settings::WindowSize::big;
    Access::tick (editor);
    EXPECT_EQ (editor.getWidth(), 1400) << "a restored window size applies at the next tick";
}

TEST (Editor, NoteReadoutFollowsTheShownReading)
{
    Window window;
    auto& editor = *window.editor;
    auto& processor = *window.processor;
    // Stopped so that it cannot publish a result of its own over the readings this test publishes.
    ProcessorTestAccess::stopAnalysisThread (processor);
    auto& readout = Access::noteReadout (editor);
    const auto deviation = [&] { return readout.getDeviationText().toStdString(); };

    EXPECT_EQ (readout.getNoteText(), juce::String::fromUTF8 ("\xe2\x80\x93")) << "no pitch yet";

    corvane::PitchReading reading;
    reading.frequencyHz = 278.0f;
    // Note 61 with a deviation of 7.4 cents, one semitone above the root of 60. The readout rounds
    // to whole cents and shows the sign, giving +7.
    reading.nearestNote = corvane::NearestNote { 61, 7.4f, 1 };
    ProcessorTestAccess::publishReading (processor, reading);
    Access::tick (editor);
    EXPECT_EQ (readout.getNoteText(), "Db4");
    EXPECT_EQ (deviation(), "+7 \xc2\xa2");
    EXPECT_TRUE (readout.isShownInTune());

    window.parameter ("noteSpelling") = 1;
    // The reading is still 7.4 cents off: inside the window the processor started with, outside
    // one of 5. The colour of the readout thus depends on the processor's value and not on a fixed
    // limit.
    processor.inTuneCents = 5.0f;
    Access::tick (editor);
    EXPECT_EQ (readout.getNoteText(), "C#4") << "the spelling parameter";
    EXPECT_FALSE (readout.isShownInTune()) << "the processor's in-tune window";

    // The screenshot run's staged reading: a major third above the root, exactly in tune.
    processor.inTuneCents = 15.0f;
    // The staged reading takes the place of the published one, which is still note 61. Four
    // semitones above the root of 60 is 64, or E4, and a deviation of zero is written without a
    // sign.
    processor.displayOverride = corvane::settings::DisplayOverride::staged;
    Access::tick (editor);
    EXPECT_EQ (readout.getNoteText(), "E4");
    EXPECT_EQ (deviation(), "0 \xc2\xa2");
    EXPECT_TRUE (readout.isShownInTune());

    processor.displayOverride = corvane::settings::DisplayOverride::none;
    // A default reading carries no note. The readout must go back to the dash and drop the old
    // deviation, not keep the last note on show.
    ProcessorTestAccess::publishReading (processor, corvane::PitchReading {});
    Access::tick (editor);
    EXPECT_EQ (readout.getNoteText(), juce::String::fromUTF8 ("\xe2\x80\x93"));
    EXPECT_EQ (deviation(), "");
}

TEST (Editor, WindowCarriesTheWindowManagerProtocols)
{
    // The window system caches the atoms of the window-manager protocols when it starts; the
    // editor creates them first, so they are never 0 and its window gets the protocols even on
    // a bare X server (StandaloneApp.PluginEditorCreatesTheAtomsItselfOnABareXServer runs
    // this test on one, without the test runner's own atoms). Made with atom 0, the property
    // would be missing.
    Window window;
    // The property belongs to a native window, so the editor needs one of its own; the pump lets
    // the window system finish making it.
    window.editor->addToDesktop (0);
    window.editor->setVisible (true);
    pumpMessagesFor (50);

    // Reads the property back from the X server itself, so the test sees what a window manager
    // would see and not what JUCE believes it has set.
    XSession x (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
    ASSERT_TRUE (x.isOpen());
    // On X11 the native handle is the window's id carried in a pointer, hence the cast.
    const auto handle = reinterpret_cast<XSession::WindowId> (window.editor->getWindowHandle());
    EXPECT_EQ (x.atomListProperty (handle, "WM_PROTOCOLS"),
               juce::StringArray ({ "WM_TAKE_FOCUS", "WM_DELETE_WINDOW" }));
    takeOffDesktop (*window.editor);
}

TEST (Editor, AnIdleTickRepaintsNothing)
{
    Window window;
    auto& editor = *window.editor;
    // JUCE drops repaints of a component that is not visible, so without this the count would stay
    // at 0 whatever the ticks did.
    editor.setVisible (true);
    int repaints = 0;
    // The editor takes ownership of the counter object, which is why it is not deleted here.
    editor.setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0; // installing the counter repaints once itself

    // Nothing in the processor is changed between these ticks, so a refresh that repaints without
    // comparing old and new values first shows up as a count above 0.
    for (int i = 0; i < 5; ++i)
        Access::tick (editor);
    EXPECT_EQ (repaints, 0);

    // The counter does see what a change repaints.
    window.processor->inputLevel = static_cast<int> (corvane::InputLevel::loudEnough);
    Access::tick (editor);
    // A change may reach the editor as several invalidated areas, so the exact count is left open.
    EXPECT_GT (repaints, 0);
    // The int is declared after the window and so goes first. The counter has to come off here, or
    // the closing editor could count into a variable that no longer exists.
    editor.setCachedComponentImage (nullptr);
}

TEST (Editor, RootButtonsQueueStepsForTheAudioThread)
{
    Window window;
    auto& editor = *window.editor;
    auto& up = Access::rootUpButton (editor);
    auto& down = Access::rootDownButton (editor);
    EXPECT_EQ (up.getTitle(), "Root note up one semitone");
    EXPECT_EQ (down.getTitle(), "Root note down one semitone");
    EXPECT_TRUE (up.isPointingUp());
    EXPECT_FALSE (down.isPointingUp());

    // No block runs between the three clicks, so the request has to accumulate. Storing a step of
    // 1 each time would lose two of them.
    window.click (up);
    window.click (up);
    window.click (up);
    EXPECT_EQ (window.processor->rootStepRequest.load(), 3) << "clicks between blocks add up";
    window.nextAudioBlock();
    Access::tick (editor);
    // Three semitones above 60 is 63, which reads Eb4 with the default flats.
    EXPECT_EQ (Access::rootNoteLabel (editor).getText(), "Eb4");

    // 36 is the lowest root: the step down is taken up by the block but leaves the latched note
    // where it was.
    window.processor->rootNoteRequest = 36;
    window.nextAudioBlock();
    window.click (down);
    window.nextAudioBlock();
    Access::tick (editor);
    EXPECT_EQ (window.processor->latchedRootNote.load(), 36);
    EXPECT_EQ (Access::rootNoteLabel (editor).getText(), "C2");
}

// Uses real mouse events on a native window, because a triggered click has no duration and could
// not show the repeat.
TEST (Editor, HoldingARootButtonRepeatsAfterADelay)
{
    Window window;
    auto& editor = *window.editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    pumpMessagesFor (50);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    auto& up = Access::rootUpButton (editor);
    // The editor is the top-level window, so the button's bounds within it are also positions in
    // the peer.
    const auto centre = up.getBounds().getCentre().toFloat();
    const auto press = [&] (bool down)
    {
        // JUCE tells a press from a release by the modifiers of the event: the left button set
        // means down, none set means up.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                     : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    };

    // Fires on the press itself, then not again before 400 ms.
    press (true);
    // Checked before any pumping, so the first step must be made while the press is being handled
    // and not by a timer.
    EXPECT_EQ (window.processor->rootStepRequest.load(), 1);
    pumpMessagesFor (250);
    EXPECT_EQ (window.processor->rootStepRequest.load(), 1);

    // After 400 ms it repeats every 120 ms: held for about a second in all, a few more steps,
    // never more than the repeat rate allows.
    pumpMessagesFor (800);
    // Read while the button is still held. No audio block runs in this test, so the request keeps
    // the sum of all steps since the press.
    const auto steps = window.processor->rootStepRequest.load();
    press (false);
    EXPECT_GE (steps, 2);
    // Held for 250 + 800 = 1050 ms at the nominal times: one step on the press, one at 400, then
    // (1050 - 400) / 120 = 5 more at 520, 640, 760, 880 and 1000, so at most 7. The lower bound of
    // 2 leaves room for a slow machine.
    EXPECT_LE (steps, 2 + (1050 - 400) / 120);

    // Longer than two repeat intervals, so a timer that was still running would have added steps.
    pumpMessagesFor (300);
    EXPECT_EQ (window.processor->rootStepRequest.load(), steps) << "releasing stops the repeat";
    takeOffDesktop (editor);
}

TEST (Editor, DisplayRangeRowFollowsTheParameter)
{
    Window window;
    GestureCounter gestures;
    // A processor keeps a bare pointer to its listener, so each test that adds one removes it
    // again before the counter goes out of scope.
    window.processor->addListener (&gestures);
    auto& row = Access::displayRangeButtons (*window.editor);
    auto& parameter = window.parameter ("displayRange");

    ASSERT_EQ (row.getNumButtons(), 3);
    const char* names[] = { "Two Octaves", "One Full Octave", "Two Half Octaves" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (row.getButton (i)->getButtonText(), names[i]);
        // Buttons of 44 with gaps of 4 start at 0, 48 and 96. The last ends at 140, the width the
        // layout gives the row.
        EXPECT_EQ (row.getButton (i)->getBounds(), Bounds (48 * i, 0, 44, 44));
        // Position in the row, parameter index and enum value are the same number, so reordering
        // one of them means reordering the others.
        EXPECT_EQ (dynamic_cast<DisplayRangeIcon*> (row.getButton (i))->getRange(),
                   static_cast<corvane::DisplayRange> (i));
    }
    EXPECT_TRUE (row.getButton (0)->getToggleState());

    // One click must reach the host as one complete gesture, or the host may record it wrongly or
    // leave the parameter held.
    window.click (*row.getButton (1));
    EXPECT_EQ (parameter.getIndex(), 1);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.getButton (i)->getToggleState(), i == 1);

    window.click (*row.getButton (1));
    EXPECT_EQ (gestures.begins, 1) << "clicking the selected button sends nothing";
    EXPECT_EQ (gestures.changes, 1);

    // Host automation from another thread reaches the row through the message loop.
    std::thread automation ([&] { parameter.setValueNotifyingHost (1.0f); });
    automation.join();
    // The row changes only once the message loop has run, so the test waits for the button, up to
    // 2000 ms, instead of for a fixed time.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return row.getButton (2)->getToggleState(); }, 2000));
    EXPECT_FALSE (row.getButton (0)->getToggleState());
    EXPECT_FALSE (row.getButton (1)->getToggleState());
    window.processor->removeListener (&gestures);
}

// The toggle takes its look and its accessible title from the parameter, so both must follow a
// click as well as automation.
TEST (Editor, SpellingToggleSwitchesTheParameter)
{
    Window window;
    GestureCounter gestures;
    window.processor->addListener (&gestures);
    auto& toggle = Access::noteSpellingToggle (*window.editor);
    auto& parameter = window.parameter ("noteSpelling");

    EXPECT_EQ (toggle.getTitle(), "Note spelling: Flats");
    EXPECT_EQ (toggle.getSpelling(), corvane::NoteSpelling::flats);

    window.click (toggle);
    EXPECT_EQ (parameter.getIndex(), 1);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (toggle.getTitle(), "Note spelling: Sharps");
    EXPECT_FALSE (toggle.getToggleState()) << "the button's own toggle state is never used";

    // No pump or tick follows: on the message thread the toggle has to hear of the change before
    // the assignment returns.
    parameter = 0; // automation on the message thread
    EXPECT_EQ (toggle.getSpelling(), corvane::NoteSpelling::flats);
    EXPECT_EQ (toggle.getTitle(), "Note spelling: Flats");
    window.processor->removeListener (&gestures);
}

TEST (Editor, ComboBoxesListEveryChoiceAndSetTheParameter)
{
    Window window;
    auto& scaleBox = Access::scaleBox (*window.editor);
    auto& tuningBox = Access::tuningSystemBox (*window.editor);

    ASSERT_EQ (scaleBox.getNumItems(), 26);
    // Item ids are the choice index plus one, because JUCE uses 0 for no selection. Id 9 chosen
    // below is therefore index 8 of the parameter.
    for (int i = 0; i < 26; ++i)
    {
        EXPECT_EQ (scaleBox.getItemId (i), i + 1);
        EXPECT_EQ (scaleBox.getItemText (i), corvane::scaleNames[static_cast<size_t> (i)]);
    }
    EXPECT_EQ (scaleBox.getText(), "Major");
    ASSERT_EQ (tuningBox.getNumItems(), 2);
    EXPECT_EQ (tuningBox.getText(), "Equal Temperament");

    scaleBox.setSelectedId (9); // "Dorian"
    // The box notifies its listeners asynchronously by default, so the parameter changes during
    // this pump.
    pumpMessagesFor (20);
    EXPECT_EQ (window.parameter ("scale").getIndex(), 8);

    // The other direction: a change of the parameter has to select the matching item.
    window.parameter ("tuningSystem") = 1;
    pumpMessagesFor (20);
    EXPECT_EQ (tuningBox.getText(), "Just Intonation");
}

TEST (Editor, SidechainSwitchSetsTheSource)
{
    Window window;
    auto& toggle = Access::sidechainToggle (*window.editor);
    EXPECT_EQ (toggle.getButtonText(), "Sidechain input");

    // The stored source and the button are both checked after each click, without a tick, so they
    // cannot drift apart between refreshes.
    window.click (toggle);
    EXPECT_EQ (static_cast<int> (window.processor->audioInputSource.load()), 1);
    EXPECT_TRUE (toggle.getToggleState());

    window.click (toggle);
    EXPECT_EQ (static_cast<int> (window.processor->audioInputSource.load()), 0);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST (Editor, SidechainSwitchOnlyWhereASidechainCanBeFed)
{
    // The app's audio devices never feed the side-chain: there the switch would only deafen it.
    using Type = juce::AudioProcessor::WrapperType;
    struct Case
    {
        Type type;
        bool switchShown;
    };
    for (const auto& c : { Case { Type::wrapperType_Undefined, true }, Case { Type::wrapperType_VST3, true },
                           Case { Type::wrapperType_LV2, true }, Case { Type::wrapperType_Standalone, false } })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.type));
        // Window makes its processor without a wrapper type, so this test builds the pair itself.
        auto processor = makeProcessorAs (c.type);
        ASSERT_NE (processor, nullptr);

        // A state saved with the side-chain on, as a plug-in in a host saves it.
        auto fromAHost = makeProcessor();
        fromAHost->audioInputSource = corvane::settings::AudioInputSource::sidechain;
        juce::MemoryBlock saved;
        fromAHost->getStateInformation (saved);
        // Restored before the editor exists, so the toggle has to show the right state from the
        // moment it is built.
        processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

        auto editor = std::make_unique<CorvanepluginAudioProcessorEditor> (*processor);
        auto& toggle = Access::sidechainToggle (*editor);
        EXPECT_EQ (toggle.isVisible(), c.switchShown);
        // All four processors were given the same state with the side-chain on. The standalone one
        // must not show it as on, since the user would have no switch to turn it off.
        EXPECT_EQ (toggle.getToggleState(), c.switchShown) << "the saved choice, where it applies";
        EXPECT_EQ (toggle.getBounds(), Bounds (14, 449, 222, 24)) << "the column keeps its layout";
        // The same order as in Window: the editor first, then its messages while the processor
        // lives.
        editor = nullptr;
        pumpMessagesFor (10);
    }
}

TEST (Editor, AlertAboveTheLevelIndicatorOnlyWhileShown)
{
    struct Case
    {
        int savedWindowSize;
        // In Normal the text covers 350 to 386 and the button 390 to 414, which leaves 8 pixels
        // above the indicator and 14 below the readout's end at 336. Big moves both down by 380.
        Bounds text, button;
    };
    // Just above the level indicator (Normal at y 422, Big at y 802), clear of the readout.
    for (const auto& c : { Case { 0, { 14, 350, 222, 36 }, { 14, 390, 222, 24 } },
                           Case { 1, { 14, 730, 222, 36 }, { 14, 770, 222, 24 } } })
    {
        SCOPED_TRACE (c.savedWindowSize == 1 ? "Big" : "Normal");
        Window window (c.savedWindowSize);
        auto& editor = *window.editor;
        auto& text = Access::alertText (editor);
        auto& button = Access::alertButton (editor);
        EXPECT_FALSE (text.isVisible());
        EXPECT_FALSE (button.isVisible());

        int clicks = 0;
        // The alert keeps the callback until it is replaced, and the callback refers to a local
        // counter, so it must not be run after this pass of the loop.
        editor.showAlert ("No audio input is open.", "Audio settings", [&clicks] { ++clicks; });
        EXPECT_TRUE (text.isVisible());
        EXPECT_TRUE (button.isVisible());
        EXPECT_EQ (text.getText(), "No audio input is open.");
        EXPECT_EQ (button.getButtonText(), "Audio settings");
        EXPECT_EQ (text.getBounds(), c.text);
        EXPECT_EQ (button.getBounds(), c.button);
        for (const auto& [name, child] : Access::children (editor))
        {
            EXPECT_FALSE (child->getBounds().intersects (text.getBounds())) << name;
            EXPECT_FALSE (child->getBounds().intersects (button.getBounds())) << name;
        }

        window.click (button);
        EXPECT_EQ (clicks, 1);

        // Adding 10 instead of 1 tells which callback ran: 11 means the new one alone, 2 would be
        // the old one and 12 both.
        editor.showAlert ("Another matter.", "Put it right", [&clicks] { clicks += 10; });
        EXPECT_EQ (text.getText(), "Another matter.") << "a later alert replaces the first";
        window.click (button);
        EXPECT_EQ (clicks, 11);

        editor.hideAlert();
        EXPECT_FALSE (text.isVisible());
        EXPECT_FALSE (button.isVisible());
    }
}

TEST (Editor, HeadingsFooterAndLabels)
{
    Window window;
    auto children = Access::children (*window.editor);
    // The name must be in the map and belong to a label: at() throws for an unknown name, and the
    // cast is dereferenced without a check.
    const auto text = [&] (const char* name) { return dynamic_cast<juce::Label*> (children.at (name))->getText(); };
    EXPECT_EQ (text ("rootNoteHeading"), "ROOT NOTE");
    EXPECT_EQ (text ("tuningSystemHeading"), "TUNING SYSTEM");
    EXPECT_EQ (text ("scaleHeading"), "SCALE");
    EXPECT_EQ (text ("displayRangeHeading"), "DISPLAY RANGE");
    EXPECT_EQ (text ("versionLabel"), "Corvane " CORVANE_VERSION);
    EXPECT_TRUE (text ("noticeLabel").contains ("Corvane"));
    EXPECT_EQ (Access::bigWindowToggle (*window.editor).getButtonText(), "Big window");
}

// Opens and closes the editor repeatedly while another thread processes blocks, so both sides use
// the state they share at the same time. It passes by finishing without a crash or a hang.
TEST (Editor, OpensAndClosesWhileAudioRuns)
{
    auto processor = makeProcessor();
    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            // The flag is atomic because the test thread sets it while this one reads it. The
            // short sleep keeps blocks coming without taking up a whole core.
            while (! stop)
            {
                buffer.clear();
                processor->processBlock (buffer, midi);
                juce::Thread::sleep (1);
            }
        });
    for (int i = 0; i < 20; ++i)
    {
        // createEditor hands over ownership, so the editor is destroyed at the end of each pass,
        // in the middle of running audio.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (dynamic_cast<CorvanepluginAudioProcessorEditor*> (editor.get()), nullptr);
        pumpMessagesFor (5);
    }
    // The flag has to be set before the join, or the join would wait for ever. The processor
    // outlives the thread because it is declared before it.
    stop = true;
    audio.join();
}

namespace
{
/** A control of the yardstick panel, found by its accessible title. */
template <typename Control>
Control& panelControl (YardstickPanel& panel, const juce::String& title)
{
    // A child must match in title and in type. One with the right title but another type is passed
    // over and the search goes on.
    for (auto* child : panel.getChildren())
        if (child->getTitle() == title)
            if (auto* control = dynamic_cast<Control*> (child))
                return *control;
    ADD_FAILURE() << "no control titled " << title;
    // A reference cannot say that nothing was found, so the exception ends the test after the
    // failure has been recorded.
    throw std::runtime_error ("no such control");
}

// Picks by the text a user reads, so tests do not depend on item ids or order. The text has to
// match exactly, spaces included.
void chooseItem (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
        {
            // Notifies synchronously, so the change has reached the listeners when this returns.
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "no item " << text;
}
} // namespace

TEST (Editor, YardstickLineOpensAPanelThatSetsWhatTheWindowShows)
{
    Window window;
    auto& editor = *window.editor;
    auto& processor = *window.processor;
    ProcessorTestAccess::stopAnalysisThread (processor);
    auto& summary = Access::yardstickSummary (editor);

    // Between the readout and the level indicator, in the space the alert would take.
    EXPECT_EQ (summary.getBounds(), Bounds (14, 344, 222, 32));
    for (const auto& [name, child] : Access::children (editor))
        EXPECT_FALSE (child->getBounds().intersects (summary.getBounds())) << name;
    EXPECT_EQ (summary.getButtonText(),
               juce::String::fromUTF8 ("A4 440 \xc2\xb7 Equal Temperament \xc2\xb7 concert pitch"));

    window.click (summary);
    auto* panel = Access::yardstickPanel (editor);
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->getBounds().intersects (Access::noteReadout (editor).getBounds()))
        << "the readout stays in view";

    panelControl<juce::Slider> (*panel, "Reference pitch A4 in hertz").setValue (442.0, juce::sendNotificationSync);
    chooseItem (panelControl<juce::ComboBox> (*panel, "Tuning"), "Werckmeister III");
    chooseItem (panelControl<juce::ComboBox> (*panel, "Transposition: names as written for an instrument"),
                "+2  Bb clarinet, trumpet, soprano sax");
    Access::tick (editor);

    EXPECT_EQ (processor.plotChoices().yardstick.a4Hz, 442.0f);
    ASSERT_TRUE (processor.plotChoices().yardstick.tuning.has_value());
    EXPECT_EQ (processor.plotChoices().naming.transposition, 2);
    EXPECT_EQ (summary.getButtonText(),
               juce::String::fromUTF8 ("A4 442 \xc2\xb7 Werckmeister III from C \xc2\xb7 in Bb (+2)"));
    EXPECT_EQ (Access::tuningSystemBox (editor).getText(), "Werckmeister III from C") << "the box names the tuning";
    EXPECT_EQ (Access::rootNoteLabel (editor).getText(), "D4") << "a sounding C4 reads D4 on a B-flat instrument";

    // The readout names the written note: a sounding Bb3 on a B-flat instrument is C4.
    corvane::PitchReading reading;
    reading.frequencyHz = 233.0f;
    reading.nearestNote = corvane::NearestNote { 58, 1.0f, -2 };
    ProcessorTestAccess::publishReading (processor, reading);
    Access::tick (editor);
    EXPECT_EQ (Access::noteReadout (editor).getNoteText(), "C4");

    // A Scala file that cannot be used says why in the window and leaves the tuning as it was.
    const juce::TemporaryFile bad (".scl");
    ASSERT_TRUE (bad.getFile().replaceWithText ("Seven notes\n7\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n2/1\n"));
    panel->loadScalaFile (bad.getFile());
    EXPECT_TRUE (panel->getMessage().startsWith (bad.getFile().getFileName())) << panel->getMessage();
    EXPECT_TRUE (panel->getMessage().contains ("12")) << panel->getMessage();
    EXPECT_EQ (processor.yardstick.choice().tuning->temperament, corvane::Temperament::werckmeisterIII);

    // Just Intonation in the panel puts the tuning system back in force, through the parameter.
    chooseItem (panelControl<juce::ComboBox> (*panel, "Tuning"), "Just Intonation");
    Access::tick (editor);
    EXPECT_FALSE (processor.yardstick.choice().tuning.has_value());
    EXPECT_EQ (window.parameter ("tuningSystem").getIndex(), 1);
    EXPECT_EQ (Access::tuningSystemBox (editor).getText(), "Just Intonation");

    // A tuning again, then Equal chosen in the column's own box, which the parameter already
    // holds: the tuning goes all the same.
    window.parameter ("tuningSystem") = 0;
    processor.yardstick.setTuning (corvane::TuningChoice::builtIn (corvane::Temperament::vallotti));
    Access::tick (editor);
    auto& columnBox = Access::tuningSystemBox (editor);
    EXPECT_EQ (columnBox.getText(), "Vallotti from C");
    columnBox.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    pumpMessagesFor (20);
    Access::tick (editor);
    EXPECT_FALSE (processor.yardstick.choice().tuning.has_value());
    EXPECT_EQ (columnBox.getText(), "Equal Temperament");

    // The highest note heard sits in the panel too, named as written for the B-flat instrument
    // still in force: a written D7 is a sounding C7.
    chooseItem (panelControl<juce::ComboBox> (*panel, "Highest note heard"), "D7");
    EXPECT_EQ (processor.getHighestNote(), 96);
    processor.setHighestNote (108);
    Access::tick (editor);
    EXPECT_EQ (panelControl<juce::ComboBox> (*panel, "Highest note heard").getText(), "D8") << "it follows a restore";
    // Sharps for the window: the list follows at the next refresh.
    processor.setHighestNote (97);
    Access::tick (editor);
    EXPECT_EQ (panelControl<juce::ComboBox> (*panel, "Highest note heard").getText(), "Eb7");
    window.parameter ("noteSpelling") = 1;
    Access::tick (editor);
    EXPECT_EQ (panelControl<juce::ComboBox> (*panel, "Highest note heard").getText(), "D#7");

    panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessagesFor (20);
    EXPECT_EQ (Access::yardstickPanel (editor), nullptr);
}

TEST (Editor, PluginsShowNoAppControlsAndTheAppsRowSitsAboveTheLevelIndicator)
{
    using Type = juce::AudioProcessor::WrapperType;
    // In a host the editor's children are its own controls and nothing else: no recording.
    for (const auto type : { Type::wrapperType_Undefined, Type::wrapperType_VST3, Type::wrapperType_LV2 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto processor = makeProcessorAs (type);
        ASSERT_NE (processor, nullptr);
        auto editor = std::make_unique<CorvanepluginAudioProcessorEditor> (*processor);
        auto known = Access::children (*editor);
        const juce::Component* ownExtras[] = { &Access::alertText (*editor), &Access::alertButton (*editor),
                                               &Access::yardstickSummary (*editor), &Access::windowSizeNote (*editor) };
        for (auto* child : editor->getChildren())
        {
            const auto isKnown =
                std::any_of (known.begin(), known.end(), [child] (const auto& k) { return k.second == child; }) ||
                std::find (std::begin (ownExtras), std::end (ownExtras), child) != std::end (ownExtras);
            EXPECT_TRUE (isKnown) << "an unknown child: " << child->getTitle() << " at "
                                  << child->getBounds().toString();
        }
        editor = nullptr;
        pumpMessagesFor (10);
    }

    // The app's row: in the free band between the readout and the level indicator, the
    // editor's own controls where they were; hidden while the alert stands there.
    struct Case
    {
        int savedWindowSize;
        Bounds row;
    };
    for (const auto& c : { Case { 0, { 14, 392, 222, 26 } }, Case { 1, { 14, 772, 222, 26 } } })
    {
        SCOPED_TRACE (c.savedWindowSize == 1 ? "Big" : "Normal");
        Window window (c.savedWindowSize);
        auto& editor = *window.editor;
        std::map<std::string, Bounds> before;
        for (const auto& [name, child] : Access::children (editor))
            before[name] = child->getBounds();

        auto row = std::make_unique<juce::Component>();
        editor.setAppControls (row.get());
        EXPECT_EQ (row->getParentComponent(), &editor);
        EXPECT_EQ (row->getBounds(), c.row);
        EXPECT_TRUE (row->isVisible());
        for (const auto& [name, child] : Access::children (editor))
        {
            EXPECT_EQ (child->getBounds(), before[name]) << name;
            if (child->isVisible())
            {
                EXPECT_FALSE (child->getBounds().intersects (row->getBounds())) << name;
            }
        }
        EXPECT_LT (row->getBottom(), Access::inputLevelLed (editor).getY());
        EXPECT_GT (row->getY(), Access::noteReadout (editor).getBottom() + 20) << "room above for a line";

        editor.showAlert ("A matter.", "OK", [] {});
        EXPECT_FALSE (row->isVisible());
        editor.hideAlert();
        EXPECT_TRUE (row->isVisible());

        // Taken away, and the editor may go before the row does.
        editor.setAppControls (nullptr);
        EXPECT_EQ (row->getParentComponent(), nullptr);
        editor.setAppControls (row.get());
        window.editor = nullptr;
        EXPECT_EQ (row->getParentComponent(), nullptr);
    }
}

// A project saved with a transposition but without the spelling for the key opens as it was
// saved: the window, its panel and their refreshes change nothing of it, and it saves again
// to the same bytes.
TEST (Editor, ARestoredTranspositionKeepsItsSpelling)
{
    auto processor = makeProcessor();
    ProcessorTestAccess::stopAnalysisThread (*processor);
    auto state = processor->parameters.copyState();
    state.setProperty ("transposition", "2", nullptr);
    juce::MemoryBlock saved;
    processor->copyXmlToBinary (*state.createXml(), saved);
    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_EQ (processor->yardstick.transposition(), 2);
    ASSERT_FALSE (processor->yardstick.spellsForKey());
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    {
        CorvanepluginAudioProcessorEditor editor (*processor);
        editor.addToDesktop (0);
        editor.setVisible (true);
        auto& summary = Access::yardstickSummary (editor);
        summary.triggerClick();
        pumpMessagesFor (50);
        ASSERT_NE (Access::yardstickPanel (editor), nullptr);
        for (int i = 0; i < 3; ++i)
            Access::tick (editor);
        EXPECT_FALSE (processor->yardstick.spellsForKey());
        takeOffDesktop (editor);
    }
    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ (after, before);
}

namespace
{
/** The height, in rows of pixels, of the text of one colour drawn in an area of the editor,
    as a screen shows it with the editor at a scale. */
int inkHeight (CorvanepluginAudioProcessorEditor& editor, Bounds area, float scale, juce::Colour ink)
{
    const auto image = editor.createComponentSnapshot (area, true, scale);
    int top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - ink.getRed()) < 24 && std::abs (c.getGreen() - ink.getGreen()) < 24 &&
                std::abs (c.getBlue() - ink.getBlue()) < 24)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }
    return bottom >= top ? bottom - top + 1 : 0;
}
} // namespace

// The app scales its whole window down to fit a small screen; the note readout, the one thing
// read from across the room, keeps at least its Normal size in pixels.
TEST (Editor, TheReadoutKeepsItsSizeInPixelsInAScaledWindow)
{
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone);
    processor->windowSize = corvane::settings::WindowSize::big;
    ProcessorTestAccess::stopAnalysisThread (*processor);
    corvane::PitchReading reading;
    reading.frequencyHz = 330.0f;
    reading.nearestNote = corvane::NearestNote { 64, 3.0f, 4 };
    ProcessorTestAccess::publishReading (*processor, reading);
    CorvanepluginAudioProcessorEditor editor (*processor);
    Access::tick (editor);
    auto& readout = Access::noteReadout (editor);
    ASSERT_EQ (readout.getNoteText(), "E4");

    const auto light = juce::Colour (corvane::palette::lightText);
    const auto usual = inkHeight (editor, readout.getBounds(), 1.0f, light);
    ASSERT_GT (usual, 15) << "the note's name at its usual size";

    // 0.75: the Big window on a 1366 x 768 screen with a title bar; 0.5 far smaller.
    for (const auto scale : { 0.75f, 0.5f })
    {
        SCOPED_TRACE (scale);
        editor.setScaleFactor (scale);
        Access::tick (editor);
        EXPECT_GE (inkHeight (editor, readout.getBounds(), scale, light), usual - 1) << "at least its Normal size";
        EXPECT_EQ (editor.getWidth(), 1400) << "the window keeps its own size";
        // The readout still sits between its heading and the yardstick's line, clear of the rest.
        for (const auto& [name, child] : Access::children (editor))
        {
            if (child != &readout && child->isVisible())
            {
                EXPECT_FALSE (child->getBounds().intersects (readout.getBounds())) << name;
            }
        }
        EXPECT_FALSE (Access::yardstickSummary (editor).getBounds().intersects (readout.getBounds()));
    }

    editor.setScaleFactor (1.0f);
    EXPECT_EQ (readout.getBounds(), Bounds (14, 296, 222, 40)) << "unscaled, as it always was";
    EXPECT_EQ (inkHeight (editor, readout.getBounds(), 1.0f, light), usual);
}

namespace
{
/** The host's side of a plug-in window on the screen, holding the editor at the top left, as
    a host's window does: one that takes whatever size the editor asks for, or one that keeps
    its size. */
class HostSide final : public juce::Component
{
public:
    enum class Answer
    {
        takesTheNewSize,
        keepsItsSize,
    };

    HostSide (Answer hostsAnswer, juce::Component& editorToHold)
        : answer (hostsAnswer)
        , editor (editorToHold)
    {
        addAndMakeVisible (editor);
        setSize (editor.getBoundsInParent().getWidth(), editor.getBoundsInParent().getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~HostSide() override
    {
        takeOffDesktop (*this);
        removeChildComponent (&editor);
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (answer == Answer::takesTheNewSize && child == &editor)
            setSize (editor.getBoundsInParent().getWidth(), editor.getBoundsInParent().getHeight());
    }

private:
    const Answer answer;
    juce::Component& editor;
};

juce::Rectangle<int> userArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

bool bigFitsTheScreen()
{
    return userArea().getWidth() >= CorvanepluginAudioProcessorEditor::bigWidth &&
           userArea().getHeight() >= CorvanepluginAudioProcessorEditor::bigHeight;
}

float scaleOf (const juce::Component& component)
{
    // Equal along both axes, without rotation.
    return component.getTransform().mat00;
}
} // namespace

// On a screen smaller than the Big window, a plug-in's Big window is scaled down to fit, once
// the host has taken the new size; where Big fits, nothing changes. Either way the window keeps
// its own size, and the project keeps the size it saved. The suite's own screen is large; the
// end-to-end tests run this on a 1366 x 768 one.
TEST (EditorOnTheScreen, TheBigWindowFitsTheScreenInAHostThatTakesItsSize)
{
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_VST3);
    ProcessorTestAccess::stopAnalysisThread (*processor);
    processor->windowSize = corvane::settings::WindowSize::big;
    CorvanepluginAudioProcessorEditor editor (*processor);
    HostSide host (HostSide::Answer::takesTheNewSize, editor);
    pumpMessagesFor (200);

    EXPECT_EQ (editor.getWidth(), 1400);
    EXPECT_EQ (editor.getHeight(), 940);
    EXPECT_TRUE (Access::bigWindowToggle (editor).getToggleState());
    EXPECT_FALSE (Access::windowSizeNote (editor).isVisible());
    EXPECT_EQ (processor->windowSize.load(), corvane::settings::WindowSize::big);
    if (bigFitsTheScreen())
    {
        EXPECT_EQ (scaleOf (editor), 1.0f) << "nothing changes where Big fits";
        EXPECT_EQ (host.getWidth(), 1400);
        return;
    }

    SCOPED_TRACE ("a screen of " + userArea().toString().toStdString());
    EXPECT_LT (scaleOf (editor), 1.0f);
    EXPECT_GT (scaleOf (editor), 0.5f);
    EXPECT_LE (host.getWidth(), userArea().getWidth());
    EXPECT_LE (host.getHeight(), userArea().getHeight()) << "the Big window's own switch on the screen";
    EXPECT_GE (host.getHeight(), userArea().getHeight() - 10) << "as large as fits";
    EXPECT_EQ (host.getBounds().withZeroOrigin(), editor.getBoundsInParent()) << "shown whole";

    // Normal again, and Big again: the same fit.
    const auto fitted = scaleOf (editor);
    for (const auto big : { false, true })
    {
        Access::bigWindowToggle (editor).triggerClick();
        pumpMessagesFor (100);
        EXPECT_EQ (Access::bigWindowToggle (editor).getToggleState(), big);
        EXPECT_EQ (scaleOf (editor), big ? fitted : 1.0f);
        EXPECT_EQ (host.getWidth(), big ? editor.getBoundsInParent().getWidth() : 900);
    }
}

// A host that keeps its window's size leaves a Big window it cannot hold: the window stays
// Normal, says why in full, and tries again at the next click.
TEST (EditorOnTheScreen, AHostThatKeepsItsSizeKeepsTheNormalWindowAndTheWindowSaysWhy)
{
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_LV2);
    ProcessorTestAccess::stopAnalysisThread (*processor);
    CorvanepluginAudioProcessorEditor editor (*processor);
    HostSide host (HostSide::Answer::keepsItsSize, editor);
    pumpMessagesFor (100);
    auto& toggle = Access::bigWindowToggle (editor);
    auto& note = Access::windowSizeNote (editor);

    toggle.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (processor->windowSize.load(), corvane::settings::WindowSize::big) << "saved as chosen";
    if (bigFitsTheScreen())
    {
        pumpMessagesFor (200);
        EXPECT_EQ (editor.getWidth(), 1400) << "nothing changes where Big fits";
        EXPECT_EQ (scaleOf (editor), 1.0f);
        EXPECT_FALSE (note.isVisible());
        return;
    }

    SCOPED_TRACE ("a screen of " + userArea().toString().toStdString());
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE (attempt);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return note.isVisible(); }, 10000));
        EXPECT_EQ (editor.getWidth(), 900);
        EXPECT_EQ (editor.getHeight(), 560);
        EXPECT_EQ (scaleOf (editor), 1.0f);
        EXPECT_FALSE (toggle.getToggleState());
        EXPECT_EQ (processor->windowSize.load(), corvane::settings::WindowSize::big)
            << "the project keeps the Big window for a larger screen";

        // The note in full, between the yardstick's line and the level indicator.
        EXPECT_TRUE (note.getText().contains ("screen")) << note.getText();
        EXPECT_GE (note.getHeight(), note.heightFor (note.getWidth()));
        EXPECT_GT (note.getHeight(), 0);
        EXPECT_GE (note.getY(), Access::yardstickSummary (editor).getBottom());
        EXPECT_LE (note.getBottom(), Access::inputLevelLed (editor).getY());

        // A click asks for Big again.
        toggle.triggerClick();
        pumpMessagesFor (20);
        EXPECT_FALSE (note.isVisible()) << "while the host is asked";
        EXPECT_EQ (processor->windowSize.load(), corvane::settings::WindowSize::big);
    }
}

// The developer switch keeps the window at its fixed size, whatever the screen.
TEST (EditorOnTheScreen, TheWindowSizeSwitchKeepsTheFixedSize)
{
    const ScopedEnvironment big ("CORVANE_WINDOW_SIZE", "Big");
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_VST3);
    ProcessorTestAccess::stopAnalysisThread (*processor);
    CorvanepluginAudioProcessorEditor editor (*processor);
    HostSide host (HostSide::Answer::takesTheNewSize, editor);
    pumpMessagesFor (100);
    EXPECT_FALSE (editor.keepsItsFixedSizes()) << "only the screenshot run asks the app to keep it";
    EXPECT_EQ (editor.getWidth(), 1400);
    EXPECT_EQ (scaleOf (editor), 1.0f);
    EXPECT_EQ (host.getWidth(), 1400);
}
