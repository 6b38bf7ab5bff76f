/*
 * Paints the buttons, switches and combo boxes in the colours of the shared palette. The
 * constructor files palette colours under JUCE's colour ids, and the drawing methods take some
 * colours back through findColour, where a component can override them, and others straight from
 * the palette, where it cannot. Text buttons come in two styles, chosen by whether the button is
 * in a radio group. The two static-like style methods at the end set up labels once instead of
 * painting them.
 */
#include "CorvaneLookAndFeel.h"

#include "presentation/Palette.h"

namespace
{
namespace palette = corvane::palette;

constexpr float controlFontHeight = 13.0f;
constexpr float smallFontHeight = 11.0f;
constexpr float cornerSize = 3.0f;
// The knob's offsets and the corner radius in drawToggleButton are written out to fit this 34 by
// 18 track, so they must change with it.
constexpr float switchWidth = 34.0f;
constexpr float switchHeight = 18.0f;

juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}

juce::Font boldFont (float height)
{
    return juce::Font (juce::FontOptions (height, juce::Font::bold));
}

// JUCE uses the group id 0 for a button that belongs to no group.
bool isInRadioGroup (const juce::Button& button)
{
    return button.getRadioGroupId() != 0;
}

// Pressing outranks hovering, so a pressed button under the mouse brightens once, by 0.2.
juce::Colour withInteraction (juce::Colour colour, bool highlighted, bool down)
{
    if (down)
        return colour.brighter (0.2f);
    if (highlighted)
        return colour.brighter (0.1f);
    return colour;
}

// Multiplied into the alpha of a colour, so a disabled control is drawn at half strength.
float enabledFactor (const juce::Component& component)
{
    return component.isEnabled() ? 1.0f : 0.5f;
}

// A one-pixel line is centred on its path, so an outline half a pixel inside the edge fills whole
// pixels and is not cut off. A 100 by 28 button gives 99 by 27 at (0.5, 0.5). The size stops at 0
// for components under one pixel.
juce::Rectangle<float> insetByHalfPixel (float width, float height)
{
    return { 0.5f, 0.5f, std::max (width - 1.0f, 0.0f), std::max (height - 1.0f, 0.0f) };
}
} // namespace

// These are defaults: a colour set on a component itself wins over them wherever the drawing uses
// findColour.
CorvaneLookAndFeel::CorvaneLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (palette::background));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (palette::surface));
    setColour (juce::ComboBox::textColourId, juce::Colour (palette::accent));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (palette::outline));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (palette::mutedText));
    setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (palette::accent));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (palette::surface));
    setColour (juce::PopupMenu::textColourId, juce::Colour (palette::lightText));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (palette::accentHighlight));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (palette::lightText));
    setColour (juce::TextButton::buttonColourId, juce::Colour (palette::surface));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (palette::accentOn));
    setColour (juce::TextButton::textColourOffId, juce::Colour (palette::mutedText));
    setColour (juce::TextButton::textColourOnId, juce::Colour (palette::accent));
    setColour (juce::Label::textColourId, juce::Colour (palette::lightText));
}

CorvaneLookAndFeel::~CorvaneLookAndFeel() = default;

void CorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    const auto radio = isInRadioGroup (button);
    // For a radio button JUCE has already picked the on or off colour from its toggle state. A
    // plain button ignores the colour passed in, so setting buttonColourId on one has no effect.
    const auto base = radio ? backgroundColour : juce::Colour (palette::plainButton);
    const auto area =
        insetByHalfPixel (static_cast<float> (button.getWidth()), static_cast<float> (button.getHeight()));

    g.setColour (withInteraction (base, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.fillRoundedRectangle (area, cornerSize);

    // Only radio buttons get an outline; plain ones are a bare filled shape.
    if (radio)
    {
        g.setColour (juce::Colour (palette::outline));
        g.drawRoundedRectangle (area, cornerSize, 1.0f);
    }
}

void CorvaneLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto on = button.getToggleState();
    // The chosen button of a row stands out by bold text as well as by colour.
    g.setFont (on ? boldFont (controlFontHeight) : plainFont (controlFontHeight));

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    if (isInRadioGroup (button))
    {
        const auto colour =
            button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
        g.setColour (colour.withMultipliedAlpha (enabledFactor (button)));
        // The text keeps 8 pixels free on both sides, so a 100-pixel button leaves it 84. Below 16
        // pixels the width stays at 0 and does not go negative.
        g.drawText (button.getButtonText(), juce::Rectangle<int> (8, 0, std::max (width - 16, 0), height),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (juce::Colour (palette::lightText).withMultipliedAlpha (enabledFactor (button)));
        g.drawText (button.getButtonText(), juce::Rectangle<int> (0, 0, width, height), juce::Justification::centred,
                    true);
    }
}

// Label on the left, switch against the right edge. At 200 by 30 the label gets 200 - 34 - 8 = 158
// pixels and the track starts at x = 166, y = 6.
void CorvaneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto factor = enabledFactor (button);
    const auto width = static_cast<float> (button.getWidth());
    const auto height = static_cast<float> (button.getHeight());
    const auto on = button.getToggleState();

    const auto switchArea = std::min (width, switchWidth);
    const auto labelArea =
        juce::Rectangle<float> (0.0f, 0.0f, std::max (width - switchArea - 8.0f, 0.0f), height).toNearestInt();
    g.setFont (plainFont (controlFontHeight));
    g.setColour (juce::Colour (palette::toggleText).withMultipliedAlpha (factor));
    g.drawText (button.getButtonText(), labelArea, juce::Justification::centredLeft, true);

    // The second term is 0 from 34 pixels up. In a narrower button it centres the full-size track,
    // which then overhangs equally: at 20 pixels x is -7, and the label has no width left.
    const auto x = (width - switchArea) + (switchArea - switchWidth) / 2.0f;
    const auto y = (height - switchHeight) / 2.0f;
    const auto trackColour = juce::Colour (on ? palette::accentOn : palette::surface);
    g.setColour (withInteraction (trackColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown)
                     .withMultipliedAlpha (factor));
    // The radius is half the track's height, which makes its ends half circles.
    g.fillRoundedRectangle (x, y, switchWidth, switchHeight, 9.0f);

    g.setColour (juce::Colour (palette::outline).withMultipliedAlpha (factor));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, switchWidth - 1.0f, switchHeight - 1.0f, 9.0f, 1.0f);

    g.setColour (juce::Colour (on ? palette::accent : palette::mutedText).withMultipliedAlpha (factor));
    // The 13-pixel knob keeps 2.5 pixels to the track's end in both states: on, 34 - 18.5 - 13 =
    // 2.5.
    g.fillEllipse (x + (on ? 18.5f : 2.5f), y + 2.5f, 13.0f, 13.0f);
}

// The button rectangle JUCE passes is ignored, as is the pressed state; the arrow is placed from
// the right edge of the box instead.
void CorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    // The false leaves out focus held by a child component, so the accent outline appears only
    // when the box itself has the focus.
    g.setColour (box.findColour (box.hasKeyboardFocus (false) ? juce::ComboBox::focusedOutlineColourId
                                                              : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (insetByHalfPixel (w, h), cornerSize, 1.0f);

    // The arrow spans w - 16 to w - 8. positionComboBoxText relies on this, so the two must be
    // changed together.
    const auto cx = w - 12.0f;
    const auto cy = h / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (cx - 4.0f, cy - 2.0f);
    arrow.lineTo (cx, cy + 2.0f);
    arrow.lineTo (cx + 4.0f, cy - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void CorvaneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text ends at 10 + width - 28 = width - 18, two pixels before the arrow begins.
    label.setBounds (10, 0, box.getWidth() - 28, box.getHeight());
    label.setFont (plainFont (controlFontHeight));
}

// The capitals go into the label's text itself, so getText returns them too. The colour is set on
// the label and so overrides the light text colour from the constructor.
void CorvaneLookAndFeel::styleHeading (juce::Label& label, const juce::String& text)
{
    label.setFont (boldFont (smallFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (palette::mutedText));
    label.setText (text.toUpperCase(), juce::dontSendNotification);
}

// Same size and colour as a heading, but in plain weight and with the text left as given.
void CorvaneLookAndFeel::styleFooter (juce::Label& label, const juce::String& text)
{
    label.setFont (plainFont (smallFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (palette::mutedText));
    label.setText (text, juce::dontSendNotification);
}
