#pragma once

#include "controls/ReferencePitchSlider.h"
#include "controls/WrappedMessage.h"
#include "processor/YardstickSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/** The yardstick in one compact line of the window's column ("A4 442 · Werckmeister III from
    C · in Bb (+2)"), up to two lines of small text; a click (or Space or Return when it has the
    keyboard focus) opens the panel that sets it. [message thread] */
class YardstickSummary final : public juce::Button
{
public:
    YardstickSummary();

    /** Shows a new summary; repaints only when it differs. */
    void setSummary (const juce::String& summary);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** The panel that sets the yardstick: the reference pitch (typed, dragged or wheeled), the tuning
    (the tuning system, a built-in temperament or a Scala file, with where it is anchored), the
    transposition by instrument and the spelling for the key; and, beside them, the highest note
    the detector listens for, named as the window names notes. A player who leaves concert pitch
    for a transposition gets the spelling for the key with it, so that written keys show their
    own accidentals; after that the switch stays as the player sets it. It writes straight to the
    processor's settings; what it shows follows them (refresh), so that a change made elsewhere
    (a restore, host automation of the tuning system) shows too. A Scala file that cannot be
    used leaves the tuning as it was and says why in the panel. [message thread] */
class YardstickPanel final : public juce::Component
{
public:
    /** What the panel needs of its processor: the settings it writes and the tuning system in
        force, which the tuning box names and Equal or Just puts back in force. */
    struct Model
    {
        corvane::YardstickSettings& settings;
        std::function<corvane::TuningSystem()> tuningSystem;
        std::function<void (corvane::TuningSystem)> setTuningSystem;
        std::function<int()> highestNote;
        std::function<void (int)> setHighestNote;
        /** The flats or sharps the window names notes with. */
        std::function<corvane::NoteSpelling()> spelling;
    };

    explicit YardstickPanel (Model model);
    ~YardstickPanel() override;

    /** Brings every control in line with the settings. */
    void refresh();

    /** Reads a Scala file's text as if chosen in the file dialog. */
    void loadScalaFile (const juce::File& file);

    /** The message the panel shows, empty when none. */
    juce::String getMessage() const { return message.getText(); }

    /** The panel's height with its message in full: preferredHeight, or more for a message
        longer than the room kept for it. The panel takes this height itself whenever its
        message changes. */
    int getHeightWanted() const;

    std::function<void()> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    static constexpr int preferredWidth = 222, preferredHeight = 278;
    /** The room kept for a message of up to three lines, within preferredHeight. */
    static constexpr int messageRoom = 40;

private:
    Model model;
    juce::Label title, referenceLabel, tuningLabel, anchorLabel, transpositionLabel, highestLabel;
    WrappedMessage message;
    ReferencePitchSlider referencePitch;
    juce::ComboBox tuningBox, anchorBox, transpositionBox, highestBox;
    juce::ToggleButton spellForKey { "Spell for the key" };
    juce::TextButton closeButton { "Done" };
    std::unique_ptr<juce::FileChooser> chooser;

    // How the highest-note list names its notes now: as written, in the window's spelling.
    std::optional<corvane::NoteNaming> highestNamedAs;

    void tuningChosen();
    void transpositionChosen();
    void nameHighestNotes();
    void anchorChosen();
    void chooseScalaFile();
    void showMessage (const juce::String& text);
};
