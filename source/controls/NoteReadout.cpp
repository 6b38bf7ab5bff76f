#include "controls/NoteReadout.h"

#include "presentation/Layout.h"
#include "presentation/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace palette = corvane::palette;

constexpr float noteFontHeight = 30.0f;
constexpr float deviationFontHeight = 20.0f;
constexpr int noteWidth = 84;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String (juce::CharPointer_UTF8 (text.c_str()));
}

/** The shown texts as the value of a read-only text field. */
class ReadoutValue final : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadoutValue (const NoteReadout& readoutToRead)
        : readout (readoutToRead)
    {
    }

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return readout.getAccessibleValue(); }
    void setValueAsString (const juce::String&) override {}

private:
    const NoteReadout& readout;
};
} // namespace

NoteReadout::NoteReadout()
    : noPitch (juce::CharPointer_UTF8 (corvane::noPitchText))
    , noteFont (juce::FontOptions (noteFontHeight, juce::Font::bold))
    , deviationFont (juce::FontOptions (deviationFontHeight))
{
    for (const auto spelling : corvane::allNoteSpellings)
        for (int note = 0; note < 128; ++note)
            noteNames[static_cast<size_t> (spelling)][static_cast<size_t> (note)] =
                fromUtf8 (corvane::midiNoteToName (note, spelling));

    deviationTexts.reserve (2 * corvane::largestShownCents + 1);
    for (int cents = -corvane::largestShownCents; cents <= corvane::largestShownCents; ++cents)
        deviationTexts.push_back (fromUtf8 (corvane::deviationText (cents)));

    setInterceptsMouseClicks (false, false);
    setTitle ("Current note");
}

NoteReadout::~NoteReadout() = default;

NoteReadout::Shown NoteReadout::whatToShow (const corvane::PitchReading& reading, const corvane::NoteNaming& naming,
                                            float inTuneCents) const
{
    const auto& nearest = reading.nearestNote;
    if (! nearest.has_value() || nearest->midiNote < 0 || nearest->midiNote > 127 || ! std::isfinite (nearest->cents))
        return { noPitch, &noDeviation, false };

    // Names by the spelling alone come from the table; others are made as they are needed.
    const auto byTheSpellingAlone = corvane::NoteNaming { naming.spelling } == naming;
    const auto& names = noteNames[naming.spelling == corvane::NoteSpelling::sharps ? 1 : 0];
    const auto cents = corvane::shownCents (nearest->cents);
    return { byTheSpellingAlone
                 ? names[static_cast<size_t> (nearest->midiNote)]
                 : fromUtf8 (corvane::writtenNoteName (nearest->midiNote, naming, reading.rootNote, reading.scale)),
             &deviationTexts[static_cast<size_t> (cents + corvane::largestShownCents)],
             corvane::isInTune (reading, inTuneCents) };
}

void NoteReadout::show (const corvane::PitchReading& reading, corvane::NoteSpelling spelling, float inTuneCents)
{
    show (reading, corvane::NoteNaming { spelling }, inTuneCents);
}

void NoteReadout::show (const corvane::PitchReading& reading, const corvane::NoteNaming& naming, float inTuneCents)
{
    const auto next = whatToShow (reading, naming, inTuneCents);
    if (next == shown)
        return;

    shown = next;
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

const juce::String& NoteReadout::getNoteText() const noexcept
{
    return shown.note;
}

const juce::String& NoteReadout::getDeviationText() const noexcept
{
    return *shown.deviation;
}

juce::String NoteReadout::getAccessibleValue() const
{
    if (shown.deviation == &noDeviation)
        return "No pitch";
    return getNoteText() + " " + getDeviationText();
}

void NoteReadout::setMagnification (float newMagnification)
{
    newMagnification = std::max (1.0f, newMagnification);
    if (juce::approximatelyEqual (newMagnification, magnification))
        return;
    magnification = newMagnification;
    noteFont = juce::Font (juce::FontOptions (noteFontHeight * magnification, juce::Font::bold));
    deviationFont = juce::Font (juce::FontOptions (deviationFontHeight * magnification));
    repaint();
}

int NoteReadout::heightAt (float magnification) noexcept
{
    return static_cast<int> (std::ceil (static_cast<float> (usualHeight) * std::max (1.0f, magnification)));
}

void NoteReadout::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    const auto noteArea = area.removeFromLeft (static_cast<int> (std::ceil (noteWidth * magnification)));

    g.setFont (noteFont);
    g.setColour (juce::Colour (shown.deviation == &noDeviation ? palette::mutedText : palette::lightText));
    g.drawText (getNoteText(), noteArea, juce::Justification::centredLeft, false);

    g.setFont (deviationFont);
    g.setColour (juce::Colour (shown.inTune ? palette::accent : palette::toggleText));
    g.drawText (getDeviationText(), area, juce::Justification::centredLeft, false);
}

std::unique_ptr<juce::AccessibilityHandler> NoteReadout::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::label, juce::AccessibilityActions {},
        juce::AccessibilityHandler::Interfaces { std::make_unique<ReadoutValue> (*this) });
}
