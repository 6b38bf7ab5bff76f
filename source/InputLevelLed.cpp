/*
 * Paints the word "Signal" and a row of three lights, lighting the one whose index equals the
 * numeric value of the current level. A new level passes through setLevel, which updates the title
 * and asks for a repaint; painting only reads the stored level.
 */
#include "InputLevelLed.h"

#include "presentation/Palette.h"

namespace
{
namespace palette = corvane::palette;

struct Light
{
    const char* text;
    palette::Argb lit;
    palette::Argb unlit; // the same hue at about 22 %
};

// The order must follow the numeric values of InputLevel, because litIndex uses the level as an
// index here.
constexpr Light lights[] = {
    { "none", palette::signalNone, palette::withAlpha (palette::signalNone, palette::unlitLightAlpha) },
    { "too quiet", palette::signalTooQuiet, palette::withAlpha (palette::signalTooQuiet, palette::unlitLightAlpha) },
    { "present", palette::signalPresent, palette::withAlpha (palette::signalPresent, palette::unlitLightAlpha) },
};

constexpr float lightDiameter = 10.0f;
constexpr float lightGap = 5.0f;
constexpr float lightsWidth = 40.0f;

int litIndex (corvane::InputLevel level)
{
    const auto index = static_cast<int> (level);
    // An out-of-range level gives -1: no light is lit and the title falls back to the first entry.
    return index >= 0 && index < 3 ? index : -1;
}
} // namespace

InputLevelLed::InputLevelLed()
{
    setInterceptsMouseClicks (false, false);
    // Needed here because setLevel returns early for the initial level and would leave the title
    // empty.
    updateTitle();
}

InputLevelLed::~InputLevelLed() = default;

void InputLevelLed::setLevel (corvane::InputLevel newLevel)
{
    if (newLevel == level)
        return;

    level = newLevel;
    updateTitle();
    repaint();
}

void InputLevelLed::updateTitle()
{
    const auto index = litIndex (level);
    setTitle (juce::String ("Signal: ") + lights[index >= 0 ? index : 0].text);
}

void InputLevelLed::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto lightsArea = std::min (width, lightsWidth);
    const auto textWidth = width - lightsArea;

    g.setFont (juce::Font (juce::FontOptions (13.0f)));
    g.setColour (juce::Colour (palette::toggleText));
    g.drawText ("Signal", juce::Rectangle<float> (0.0f, 0.0f, std::max (0.0f, textWidth - 8.0f), height),
                juce::Justification::centredLeft, true);

    const auto lit = litIndex (level);
    auto x = textWidth;
    auto remaining = lightsArea;
    for (int i = 0; i < 3; ++i)
    {
        // Three lights and two gaps fill 40. In a narrower component the strips shrink but the
        // circles keep their diameter and overlap: at width 20 the centres are 5, 17.5 and 20.
        const auto strip = std::min (lightDiameter, remaining);
        const auto centreX = x + strip / 2.0f;
        g.setColour (juce::Colour (i == lit ? lights[i].lit : lights[i].unlit));
        g.fillEllipse (centreX - lightDiameter / 2.0f, (height - lightDiameter) / 2.0f, lightDiameter, lightDiameter);
        x += strip;
        remaining -= strip;

        const auto gap = std::min (lightGap, remaining);
        x += gap;
        remaining -= gap;
    }
}
