#pragma once

#include "GuiTestSupport.h"
#include "PluginEditor.h"
#include "ScopedEnvironment.h"
#include "processor/ProcessorFixture.h"

#include <cstdlib>
#include <map>

/** Reaches the editor's children and its refresh, so tests can check what it shows. */
struct EditorTestAccess
{
    using Editor = CorvanepluginAudioProcessorEditor;

    static void tick (Editor& e) { e.timerCallback(); }
    static juce::Label& rootNoteLabel (Editor& e) { return e.rootNoteLabel; }
    static RootStepIcon& rootDownButton (Editor& e) { return e.rootDownButton; }
    static RootStepIcon& rootUpButton (Editor& e) { return e.rootUpButton; }
    static NoteSpellingToggle& noteSpellingToggle (Editor& e) { return e.noteSpellingToggle; }
    static juce::ComboBox& tuningSystemBox (Editor& e) { return e.tuningSystemBox; }
    static juce::ComboBox& scaleBox (Editor& e) { return e.scaleBox; }
    static ChoiceButtons& displayRangeButtons (Editor& e) { return e.displayRangeButtons; }
    static juce::ToggleButton& sidechainToggle (Editor& e) { return e.sidechainToggle; }
    static juce::ToggleButton& bigWindowToggle (Editor& e) { return e.bigWindowToggle; }
    static juce::Label& alertText (Editor& e) { return e.alertText; }
    static juce::TextButton& alertButton (Editor& e) { return e.alertButton; }
    static InputLevelLed& inputLevelLed (Editor& e) { return e.inputLevelLed; }
    static NoteReadout& noteReadout (Editor& e) { return e.noteReadout; }
    static OpenGLComponent& plot (Editor& e) { return e.openGLComponent; }
    static YardstickSummary& yardstickSummary (Editor& e) { return e.yardstickSummary; }
    static YardstickPanel* yardstickPanel (Editor& e) { return e.yardstickPanel.get(); }
    static WrappedMessage& windowSizeNote (Editor& e) { return e.windowSizeNote; }

    /** Every child the window lays out, by member name. */
    static std::map<std::string, juce::Component*> children (Editor& e)
    {
        // The alert's two parts and the yardstick summary are left out: the layout test expects
        // each entry to be visible and the band under the readout to hold nothing else. A new
        // entry here also needs a row in that test's table, which compares the sizes.
        return {
            { "rootNoteHeading", &e.rootNoteHeading },
            { "rootDownButton", &e.rootDownButton },
            { "rootNoteLabel", &e.rootNoteLabel },
            { "rootUpButton", &e.rootUpButton },
            { "noteSpellingToggle", &e.noteSpellingToggle },
            { "tuningSystemHeading", &e.tuningSystemHeading },
            { "tuningSystemBox", &e.tuningSystemBox },
            { "scaleHeading", &e.scaleHeading },
            { "scaleBox", &e.scaleBox },
            { "displayRangeHeading", &e.displayRangeHeading },
            { "displayRangeButtons", &e.displayRangeButtons },
            { "currentNoteHeading", &e.currentNoteHeading },
            { "noteReadout", &e.noteReadout },
            { "inputLevelLed", &e.inputLevelLed },
            { "sidechainToggle", &e.sidechainToggle },
            { "bigWindowToggle", &e.bigWindowToggle },
            { "versionLabel", &e.versionLabel },
            { "noticeLabel", &e.noticeLabel },
            { "openGLComponent", &e.openGLComponent },
        };
    }
};

namespace testing_support
{
/** Counts the repaints that reach a component (its own and those of its visible children). */
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    // Keeps a reference to the caller's counter, so the counter must live until this image is
    // taken off the component.
    explicit RepaintCounter (int& counter)
        : count (counter)
    {
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return note(); }
    bool invalidate (const juce::Rectangle<int>&) override { return note(); }
    void releaseResources() override {}

private:
    int& count;
    bool note()
    {
        ++count;
        return false; // nothing to pass on: no window is waiting for it
    }
};

/** Counts the parameter gestures a host would see. */
struct GestureCounter final : public juce::AudioProcessorListener
{
    // Plain ints without a lock: a callback runs on whichever thread sets the parameter, so join
    // that thread before reading them.
    int begins = 0, ends = 0, changes = 0;

    // The index is ignored, so the totals cover all parameters together.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};
} // namespace testing_support
