#include "NoteSpellingToggle.h"

#include "presentation/Palette.h"

#include <cmath>

namespace
{
constexpr juce::juce_wchar sharpSign = 0x266f;
constexpr juce::juce_wchar flatSign = 0x266d;
} // namespace

NoteSpellingToggle::NoteSpellingToggle (juce::AudioParameterChoice& noteSpellingParameter)
    : juce::Button (juce::String())
    , attachment (
          noteSpellingParameter, [this] (float index) { showSpelling (index); }, nullptr)
{
    // Writes the opposite choice: index 1 when flats are shown, index 0 when sharps are.
    onClick = [this] { attachment.setValueAsCompleteGesture (spelling == corvane::NoteSpelling::flats ? 1.0f : 0.0f); };
    // Reports the present value once, so that the sign and title are right before the first
    // change.
    attachment.sendInitialUpdate();
}

NoteSpellingToggle::~NoteSpellingToggle() = default;

void NoteSpellingToggle::showSpelling (float index)
{
    spelling = std::lround (index) == 1 ? corvane::NoteSpelling::sharps : corvane::NoteSpelling::flats;
    setTitle (juce::String ("Note spelling: ") + corvane::noteSpellingNames[static_cast<size_t> (spelling)]);
    repaint();
}

void NoteSpellingToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                      bool shouldDrawButtonAsDown)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    g.setColour (juce::Colour (corvane::palette::outline));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f), 3.0f, 1.0f);

    g.setColour (juce::Colour (corvane::palette::accent));
    g.setFont (juce::Font (juce::FontOptions (17.0f)));
    const auto sign = juce::String::charToString (spelling == corvane::NoteSpelling::sharps ? sharpSign : flatSign);
    g.drawText (sign, juce::Rectangle<float> (0.0f, 0.0f, width, height), juce::Justification::centred, false);
}
