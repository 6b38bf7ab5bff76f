// The yardstick panel on its own, over a processor's settings: how its controls answer the
// mouse and the keyboard, what they write, and what the panel says.
#include "controls/YardstickPanel.h"
#include "controls/ReferencePitchSlider.h"
#include "controls/WrappedMessage.h"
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

namespace
{
/** The child of a panel that shows its message. */
juce::Component& messageOf (YardstickPanel& panel)
{
    const auto text = panel.getMessage();
    for (auto* child : panel.getChildren())
    {
        if (auto* message = dynamic_cast<WrappedMessage*> (child); message != nullptr && message->getText() == text)
            return *message;
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return *label;
    }
    ADD_FAILURE() << "nothing shows " << text;
    throw std::runtime_error ("no message");
}

/** Whether anything is drawn in an area of a transparent picture. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
                return true;
    return false;
}

/** The lines a text takes when drawn at a width in the panel's message font. */
juce::TextLayout layoutOf (const juce::String& text, int width)
{
    juce::AttributedString attributed;
    attributed.append (text, juce::Font (juce::FontOptions (13.0f)));
    juce::TextLayout layout;
    layout.createLayout (attributed, static_cast<float> (width));
    return layout;
}
/** The editor's yardstick panel, opened by its summary line as a click opens it. */
YardstickPanel* openedPanel (CorvanepluginAudioProcessorEditor& editor)
{
    EditorTestAccess::yardstickSummary (editor).triggerClick();
    pumpMessagesFor (20);
    return EditorTestAccess::yardstickPanel (editor);
}
} // namespace

// A Scala file that cannot be used is named with the reason in full, however long: the message
// wraps onto as many lines as it needs and the panel grows to hold them, within the window.
TEST (YardstickPanel, AMessageIsNeverCut)
{
    struct Case
    {
        const char* fileName;
        std::string text;
    };
    const auto lines = [] (std::initializer_list<const char*> l)
    {
        std::string text;
        for (const auto* line : l)
            text += std::string (line) + "\n";
        return text;
    };
    const Case cases[] = {
        { "seven.scl", lines ({ "Seven notes", "7", "100.0", "200.0", "300.0", "400.0", "500.0", "600.0", "2/1" }) },
        { "tritave.scl", lines ({ "Twelve notes over a tritave", "12", "100.0", "200.0", "300.0", "400.0", "500.0",
                                  "600.0", "700.0", "800.0", "900.0", "1000.0", "1100.0", "3/1" }) },
        { "a-tuning-of-twelve-notes-from-the-collection-of-historical-temperaments-without-any-spaces.scl",
          lines ({ "Seven notes", "7", "100.0", "200.0", "300.0", "400.0", "500.0", "600.0", "2/1" }) },
        { "garbage.scl", std::string ("\x01\x02\xff\xfe\x00\x10 binary", 14) },
    };

    auto processor = makeProcessor();
    ProcessorTestAccess::stopAnalysisThread (*processor);
    CorvanepluginAudioProcessorEditor editor (*processor);
    auto* panel = openedPanel (editor);
    ASSERT_NE (panel, nullptr);

    const auto directory = juce::File::createTempFile ("scala");
    ASSERT_TRUE (directory.createDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = directory.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        panel->loadScalaFile (file);
        editor.resized();

        const auto text = panel->getMessage();
        EXPECT_TRUE (text.startsWith (juce::String (c.fileName) + ": ")) << text;
        EXPECT_GT (text.length(), static_cast<int> (std::strlen (c.fileName)) + 10) << "and the reason";

        // Every line it takes fits the message's width, and all of them its height.
        auto& message = messageOf (*panel);
        const auto layout = layoutOf (text, message.getWidth());
        for (int i = 0; i < layout.getNumLines(); ++i)
            EXPECT_LE (layout.getLine (i).getLineBoundsX().getEnd(), static_cast<float> (message.getWidth()) + 0.5f)
                << "line " << i;
        EXPECT_GE (static_cast<float> (message.getHeight()), layout.getHeight()) << text;
        // And the last of them is drawn: there is ink where it falls.
        ASSERT_GT (layout.getNumLines(), 0);
        const auto lastLine = layout.getLine (layout.getNumLines() - 1).getLineBounds().getSmallestIntegerContainer();
        EXPECT_TRUE (hasInk (message.createComponentSnapshot (message.getLocalBounds(), false), lastLine))
            << "the last line, " << lastLine.toString();
        EXPECT_TRUE (panel->getLocalBounds().contains (message.getBounds()));
        EXPECT_LE (panel->getBottom(), editor.getHeight() - CorvanepluginAudioProcessorEditor::margin)
            << "the panel stays in the window";
    }

    // A good file takes the message away, and the panel is its usual size again.
    const auto good = directory.getChildFile ("good.scl");
    ASSERT_TRUE (good.replaceWithText (lines ({ "Twelve", "12", "100.0", "200.0", "300.0", "400.0", "500.0", "600.0",
                                                "700.0", "800.0", "900.0", "1000.0", "1100.0", "2/1" })));
    panel->loadScalaFile (good);
    EXPECT_EQ (panel->getMessage(), "");
    EXPECT_EQ (panel->getHeight(), YardstickPanel::preferredHeight);
    directory.deleteRecursively();
}

// The panel says of a Scala file it cannot use what the reader says, and so what the
// command-line tool says of the same file: a file too large, one that is not text, one gone.
TEST (YardstickPanel, ABadScalaFileIsDescribedInTheReadersOwnWords)
{
    auto processor = makeProcessor();
    ProcessorTestAccess::stopAnalysisThread (*processor);
    CorvanepluginAudioProcessorEditor editor (*processor);
    auto* panel = openedPanel (editor);
    ASSERT_NE (panel, nullptr);

    const auto directory = juce::File::createTempFile ("scala-words");
    ASSERT_TRUE (directory.createDirectory());
    const auto large = directory.getChildFile ("large.scl");
    const juce::MemoryBlock fiveMegabytes (5 * 1024 * 1024, true);
    ASSERT_TRUE (large.replaceWithData (fiveMegabytes.getData(), fiveMegabytes.getSize()));
    const auto binary = directory.getChildFile ("binary.scl");
    const char garbage[] = "\x01\x02\xff\xfe\x00\x10 binary";
    ASSERT_TRUE (binary.replaceWithData (garbage, sizeof (garbage) - 1));
    for (const auto& file : { large, binary, directory.getChildFile ("gone.scl") })
    {
        SCOPED_TRACE (file.getFileName());
        const auto read = corvane::TuningChoice::fromScalaFileAt (file.getFullPathName().toStdString());
        ASSERT_TRUE (std::holds_alternative<std::string> (read));
        panel->loadScalaFile (file);
        EXPECT_EQ (panel->getMessage(),
                   file.getFileName() + ": " + juce::String::fromUTF8 (std::get<std::string> (read).c_str()));
    }
    directory.deleteRecursively();
}
