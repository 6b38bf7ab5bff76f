// The yardstick panel on its own, over a processor's settings: how its controls answer the
// mouse and the keyboard, what they write, and what the panel says.
#include "controls/YardstickPanel.h"
#include "controls/ReferencePitchSlider.h"
#include "editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
/** A panel over its own settings, optionally on the desktop to take mouse events. */
struct PanelUnderTest
{
    corvane::YardstickSettings settings;
    corvane::TuningSystem system = corvane::TuningSystem::equalTemperament;
    int highestNote = corvane::defaultHighestNote;
    corvane::NoteSpelling spelling = corvane::NoteSpelling::flats;
    YardstickPanel panel { YardstickPanel::Model {
        settings, [this] { return system; }, [this] (corvane::TuningSystem s) { system = s; },
        [this] { return highestNote; }, [this] (int note) { highestNote = note; } } };

    PanelUnderTest() { panel.setSize (YardstickPanel::preferredWidth, YardstickPanel::preferredHeight); }

    ~PanelUnderTest()
    {
        if (panel.isOnDesktop())
            takeOffDesktop (panel);
        pumpMessagesFor (10);
    }

    void putOnDesktop()
    {
        panel.addToDesktop (0);
        panel.setVisible (true);
        pumpMessagesFor (50);
    }

    template <typename Control>
    Control& control (const juce::String& title)
    {
        for (auto* child : panel.getChildren())
            if (child->getTitle() == title)
                if (auto* found = dynamic_cast<Control*> (child))
                    return *found;
        ADD_FAILURE() << "no control titled " << title;
        throw std::runtime_error ("no such control");
    }

    /** A press and a release of the left button at a point of a child, as the window system
        delivers them; the framework counts a second click soon after the first as a double
        click. */
    void click (juce::Component& child)
    {
        auto* peer = panel.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = panel.getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
        for (const auto down : { true, false })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                         : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }
};

/** Whether a component holds an open text editor anywhere inside it. */
bool holdsATextEditor (const juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr || holdsATextEditor (*child))
            return true;
    return false;
}
} // namespace

TEST (YardstickPanel, DoubleClickOnTheReferencePitchReturnsTo440WithoutOpeningItsBox)
{
    PanelUnderTest under;
    under.putOnDesktop();
    auto& pitch = under.control<juce::Slider> ("Reference pitch A4 in hertz");
    pitch.setValue (442.0, juce::sendNotificationSync);
    ASSERT_EQ (under.settings.choice().a4Hz, 442.0f);

    under.click (pitch);
    under.click (pitch);
    pumpMessagesFor (50);
    EXPECT_EQ (under.settings.choice().a4Hz, 440.0f);
    EXPECT_EQ (pitch.getValue(), 440.0);
    EXPECT_FALSE (holdsATextEditor (pitch)) << "a double click only resets";
    // Long after the double-click time, still no box.
    pumpMessagesFor (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_FALSE (holdsATextEditor (pitch));
}

TEST (YardstickPanel, ASingleClickOrReturnOpensTheReferencePitchForTyping)
{
    PanelUnderTest under;
    under.putOnDesktop();
    auto& pitch = under.control<ReferencePitchSlider> ("Reference pitch A4 in hertz");

    under.click (pitch);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return pitch.isTextBoxOpen(); }, 5000))
        << "the box opens once no second click came";
    auto* editor = [&]() -> juce::TextEditor*
    {
        for (auto* child : pitch.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getCurrentTextEditor();
        return nullptr;
    }();
    ASSERT_NE (editor, nullptr);
    editor->setText ("415.3");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessagesFor (20);
    EXPECT_FALSE (pitch.isTextBoxOpen());
    EXPECT_NEAR (under.settings.choice().a4Hz, 415.3f, 1.0e-4f);

    // From the keyboard: Return opens it too.
    EXPECT_TRUE (pitch.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (pitch.isTextBoxOpen());
}
