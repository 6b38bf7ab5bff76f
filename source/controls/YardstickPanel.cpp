#include "controls/YardstickPanel.h"

#include "analysis/HighestNote.h"
#include "presentation/Palette.h"
#include "theory/ScalaFile.h"

#include <algorithm>
#include <variant>

namespace
{
namespace palette = corvane::palette;

// The tuning box's items: the tuning systems, the temperaments, the Scala file in force, and the
// entry that loads one.
constexpr int firstSystemId = 1;
constexpr int firstTemperamentId = 10;
constexpr int scalaInForceId = 40;
constexpr int loadScalaId = 50;
// The anchor box's: the root, then the pitch classes.
constexpr int rootAnchorId = 1;
constexpr int firstPitchClassId = 10;
// The transposition box's: the semitones, offset to be positive.
constexpr int transpositionIdOffset = 100;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}

juce::String transpositionItem (int semitones)
{
    auto text = juce::String (semitones > 0 ? "+" : "") + juce::String (semitones);
    if (const auto preset = corvane::transpositionPresetFor (semitones))
        text << "  " << preset->name;
    return text;
}

constexpr float labelFontHeight = 13.0f;
constexpr int padding = 8;

void styleLabel (juce::Label& label, const juce::String& text, juce::Component& owner)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (palette::toggleText));
    label.setFont (juce::Font (juce::FontOptions (labelFontHeight)));
    owner.addAndMakeVisible (label);
}
} // namespace

//==============================================================================
YardstickSummary::YardstickSummary()
    : juce::Button ("Yardstick")
{
    setTitle ("Yardstick");
    setDescription ("Reference pitch, tuning, transposition and spelling; opens their settings");
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void YardstickSummary::setSummary (const juce::String& summary)
{
    if (summary == getButtonText())
        return;
    setButtonText (summary);
    setTooltip (summary);
}

void YardstickSummary::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat();
    if (isHighlighted || isDown || hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (palette::surface));
        g.fillRoundedRectangle (bounds, 3.0f);
    }
    g.setColour (juce::Colour (palette::toggleText));
    g.setFont (juce::Font (juce::FontOptions (13.0f)));
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (4, 1), juce::Justification::centredLeft, 2, 0.9f);
}

//==============================================================================
YardstickPanel::YardstickPanel (Model modelToUse)
    : model (std::move (modelToUse))
    , message (juce::Colour (palette::inTune), labelFontHeight)
{
    setTitle ("Yardstick settings");
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);

    styleLabel (title, "Yardstick", *this);
    title.setFont (juce::Font (juce::FontOptions (14.0f, juce::Font::bold)));
    styleLabel (referenceLabel, "Reference pitch A4", *this);
    styleLabel (tuningLabel, "Tuning", *this);
    styleLabel (anchorLabel, "Tuned from", *this);
    styleLabel (transpositionLabel, "Names as written for", *this);
    styleLabel (highestLabel, "Highest note", *this);
    addAndMakeVisible (message);

    referencePitch.onValueChange = [this]
    {
        const auto typed = corvane::parseReferencePitch (juce::String (referencePitch.getValue(), 1).toStdString());
        model.settings.setReferencePitch (typed.value_or (corvane::defaultReferencePitchHz));
    };
    addAndMakeVisible (referencePitch);

    tuningBox.setTitle ("Tuning");
    tuningBox.onChange = [this] { tuningChosen(); };
    addAndMakeVisible (tuningBox);

    anchorBox.setTitle ("Tuning tuned from");
    anchorBox.addItem ("The root", rootAnchorId);
    for (int pc = 0; pc < 12; ++pc)
        anchorBox.addItem (fromUtf8 (corvane::formatAnchor (pc)), firstPitchClassId + pc);
    anchorBox.onChange = [this] { anchorChosen(); };
    addAndMakeVisible (anchorBox);

    transpositionBox.setTitle ("Transposition: names as written for an instrument");
    for (int semitones = corvane::lowestTransposition; semitones <= corvane::highestTransposition; ++semitones)
        transpositionBox.addItem (transpositionItem (semitones), semitones + transpositionIdOffset);
    transpositionBox.onChange = [this] { transpositionChosen(); };
    addAndMakeVisible (transpositionBox);

    highestBox.setTitle ("Highest note heard");
    highestBox.onChange = [this]
    {
        if (highestBox.getSelectedId() != 0)
            model.setHighestNote (highestBox.getSelectedId());
    };
    addAndMakeVisible (highestBox);

    spellForKey.setTitle ("Spell for the key");
    spellForKey.onClick = [this] { model.settings.setSpellForKey (spellForKey.getToggleState()); };
    addAndMakeVisible (spellForKey);

    closeButton.setTitle ("Close the yardstick settings");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    refresh();
}

YardstickPanel::~YardstickPanel() = default;

void YardstickPanel::refresh()
{
    const auto choice = model.settings.choice();
    referencePitch.setValue (choice.a4Hz, juce::dontSendNotification);

    tuningBox.clear (juce::dontSendNotification);
    for (size_t i = 0; i < corvane::tuningSystemNames.size(); ++i)
        tuningBox.addItem (corvane::tuningSystemNames[i], firstSystemId + static_cast<int> (i));
    tuningBox.addSeparator();
    for (size_t i = 0; i < corvane::temperamentNames.size(); ++i)
        tuningBox.addItem (corvane::temperamentNames[i], firstTemperamentId + static_cast<int> (i));
    tuningBox.addSeparator();
    const auto& tuning = choice.tuning;
    if (tuning.has_value() && ! tuning->temperament.has_value())
        tuningBox.addItem (fromUtf8 (tuning->scalaName.empty() ? "Scala tuning" : tuning->scalaName), scalaInForceId);
    tuningBox.addItem (juce::String::fromUTF8 ("Load Scala file\xe2\x80\xa6"), loadScalaId);

    const auto selected = ! tuning.has_value() ? firstSystemId + static_cast<int> (model.tuningSystem())
                          : tuning->temperament.has_value()
                              ? firstTemperamentId + static_cast<int> (*tuning->temperament)
                              : scalaInForceId;
    tuningBox.setSelectedId (selected, juce::dontSendNotification);

    anchorBox.setEnabled (tuning.has_value());
    const auto anchor = tuning.has_value() ? tuning->anchorPitchClass : std::optional<int> {};
    anchorBox.setSelectedId (anchor.has_value() ? firstPitchClassId + *anchor : rootAnchorId,
                             juce::dontSendNotification);

    transpositionBox.setSelectedId (model.settings.transposition() + transpositionIdOffset, juce::dontSendNotification);
    spellForKey.setToggleState (model.settings.spellsForKey(), juce::dontSendNotification);
    nameHighestNotes();
    highestBox.setSelectedId (model.highestNote(), juce::dontSendNotification);
}

void YardstickPanel::nameHighestNotes()
{
    // Single notes, not degrees of a key: the transposition and the spelling name them.
    const auto naming = corvane::NoteNaming { model.spelling(), model.settings.transposition(), false };
    if (naming == highestNamedAs)
        return;
    highestNamedAs = naming;

    highestBox.clear (juce::dontSendNotification);
    for (int note = corvane::highestNoteChoices.first; note <= corvane::highestNoteChoices.last; ++note)
        highestBox.addItem (fromUtf8 (corvane::writtenNoteName (note, naming, note, corvane::Scale::chromatic)), note);
}

void YardstickPanel::transpositionChosen()
{
    const auto id = transpositionBox.getSelectedId();
    if (id == 0)
        return;

    const auto semitones = id - transpositionIdOffset;
    if (model.settings.transposition() == 0 && semitones != 0)
        model.settings.setSpellForKey (true);
    model.settings.setTransposition (semitones);
    refresh();
}

void YardstickPanel::tuningChosen()
{
    const auto id = tuningBox.getSelectedId();
    if (id == loadScalaId)
    {
        refresh(); // the box goes back to what is in force until a file is read
        chooseScalaFile();
        return;
    }

    showMessage ({});
    if (id >= firstSystemId && id < firstSystemId + static_cast<int> (corvane::tuningSystemNames.size()))
    {
        model.settings.setTuning (std::nullopt);
        model.setTuningSystem (static_cast<corvane::TuningSystem> (id - firstSystemId));
    }
    else if (id >= firstTemperamentId && id < firstTemperamentId + static_cast<int> (corvane::temperamentNames.size()))
    {
        model.settings.setTuning (
            corvane::TuningChoice::builtIn (corvane::allTemperaments[static_cast<size_t> (id - firstTemperamentId)]));
    }
    refresh();
}

void YardstickPanel::anchorChosen()
{
    auto choice = model.settings.choice();
    if (! choice.tuning.has_value())
        return;
    const auto id = anchorBox.getSelectedId();
    choice.tuning->anchorPitchClass =
        id == rootAnchorId ? std::optional<int> {} : std::optional<int> { id - firstPitchClassId };
    model.settings.setTuning (choice.tuning);
}

void YardstickPanel::chooseScalaFile()
{
    chooser = std::make_unique<juce::FileChooser> ("Load a Scala tuning file", juce::File(), "*.scl");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safeThis = juce::Component::SafePointer<YardstickPanel> (this)] (const juce::FileChooser& c)
                          {
                              if (safeThis != nullptr && c.getResult() != juce::File())
                                  safeThis->loadScalaFile (c.getResult());
                          });
}

void YardstickPanel::loadScalaFile (const juce::File& file)
{
    // The reader's own words for a file it cannot use, as the command-line tool says them.
    const auto name = file.getFileName();
    auto read = corvane::TuningChoice::fromScalaFileAt (file.getFullPathName().toStdString());
    if (const auto* error = std::get_if<std::string> (&read))
    {
        showMessage (name + ": " + fromUtf8 (*error));
        return;
    }
    showMessage ({});
    model.settings.setTuning (std::get<corvane::TuningChoice> (std::move (read)));
    refresh();
}

void YardstickPanel::showMessage (const juce::String& text)
{
    message.setText (text);
    // A longer message makes the panel taller rather than be cut.
    setSize (getWidth(), getHeightWanted());
}

int YardstickPanel::getHeightWanted() const
{
    const auto room = std::max (messageRoom, message.heightFor (preferredWidth - 2 * padding));
    return preferredHeight - messageRoom + room;
}

void YardstickPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (palette::background));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (juce::Colour (palette::outline));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
}

void YardstickPanel::resized()
{
    auto area = getLocalBounds().reduced (padding, padding);
    auto top = area.removeFromTop (20);
    closeButton.setBounds (top.removeFromRight (64));
    title.setBounds (top);
    area.removeFromTop (4);

    const auto row = [&area] (juce::Label& label, juce::Component& control)
    {
        label.setBounds (area.removeFromTop (14));
        control.setBounds (area.removeFromTop (22));
        area.removeFromTop (4);
    };
    const auto line = [&area] (juce::Label& label, juce::Component& control)
    {
        auto strip = area.removeFromTop (22);
        label.setBounds (strip.removeFromLeft (96));
        control.setBounds (strip);
        area.removeFromTop (4);
    };
    row (referenceLabel, referencePitch);
    row (tuningLabel, tuningBox);
    line (anchorLabel, anchorBox);
    row (transpositionLabel, transpositionBox);
    spellForKey.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    line (highestLabel, highestBox);
    message.setBounds (area);
}

bool YardstickPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    return false;
}
