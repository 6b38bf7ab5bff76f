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
        [this] { return highestNote; }, [this] (int note) { highestNote = note; }, [this] { return spelling; } } };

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

namespace
{
void chooseItem (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
        {
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "no item " << text;
}
} // namespace

// Leaving concert pitch for a transposition switches the spelling for the key on, as a player
// reading a transposed part needs it; from then on the switch is the player's.
TEST (YardstickPanel, LeavingConcertPitchSpellsForTheKey)
{
    struct Case
    {
        const char* name;
        int transposition;
        bool spellsForKey;
        const char* chosen;
        bool spellsForKeyAfter;
    };
    const Case cases[] = {
        { "an instrument, from concert pitch", 0, false, "+2  Bb clarinet, trumpet, soprano sax", true },
        { "a number, from concert pitch", 0, false, "+5", true },
        { "down, from concert pitch", 0, false, "-1", true },
        { "concert pitch again", 0, false, "0  Concert pitch", false },
        { "back to concert pitch", 2, true, "0  Concert pitch", true },
        { "switched off, then another instrument", 2, false, "+9  Eb alto sax", false },
        { "another number", -3, false, "+7  F horn", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelUnderTest under;
        under.settings.setTransposition (c.transposition);
        under.settings.setSpellForKey (c.spellsForKey);
        under.panel.refresh();

        auto& box = under.control<juce::ComboBox> ("Transposition: names as written for an instrument");
        chooseItem (box, juce::String::fromUTF8 (c.chosen));
        EXPECT_EQ (under.settings.transposition(), box.getSelectedId() - 100);
        EXPECT_EQ (under.settings.spellsForKey(), c.spellsForKeyAfter);
        EXPECT_EQ (under.control<juce::ToggleButton> ("Spell for the key").getToggleState(), c.spellsForKeyAfter)
            << "the switch shows it at once";
    }
}

// The highest-note list names notes as the rest of the window does: as written for the
// instrument, in the window's spelling; it follows both.
TEST (YardstickPanel, TheHighestNoteListNamesWrittenNotesInTheWindowsSpelling)
{
    PanelUnderTest under;
    auto& highest = under.control<juce::ComboBox> ("Highest note heard");
    const auto textOf = [&highest] (int soundingNote)
    {
        for (int i = 0; i < highest.getNumItems(); ++i)
            if (highest.getItemId (i) == soundingNote)
                return highest.getItemText (i);
        return juce::String ("(none)");
    };
    EXPECT_EQ (textOf (84), "C6");
    EXPECT_EQ (textOf (85), "Db6") << "flats, as the window is set";

    under.settings.setTransposition (2);
    under.panel.refresh();
    EXPECT_EQ (textOf (84), "D6") << "a sounding C6 is a written D6 on a B-flat instrument";
    EXPECT_EQ (textOf (85), "Eb6");
    EXPECT_EQ (textOf (108), "D8");

    under.spelling = corvane::NoteSpelling::sharps;
    under.panel.refresh();
    EXPECT_EQ (textOf (85), "D#6");

    // Choosing still sets the sounding note.
    chooseItem (highest, "D7");
    EXPECT_EQ (under.highestNote, 96);
}
