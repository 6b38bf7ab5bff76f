// The look of every control, checked pixel by pixel in images they paint themselves into.
#include "CorvaneLookAndFeel.h"
#include "DisplayRangeIcon.h"
#include "InputLevelLed.h"
#include "NoteSpellingToggle.h"
#include "RadioButtons.h"
#include "RootStepIcon.h"
#include "controls/NoteReadout.h"
#include "editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace testing_support;

namespace
{
::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    // Reading outside the image gives transparent black rather than an error, so a wrong
    // coordinate shows up as a colour mismatch.
    const auto c = image.getPixelAt (x, y);
    // The tolerance is inclusive and applies to each channel on its own: with the default of 2, a
    // red of 53 passes for 51 and 54 does not. Alpha counts like the others, so a translucent
    // pixel never matches an opaque colour of the same hue.
    const auto off = [&] (int actual, int wanted) { return std::abs (actual - wanted) > tolerance; };
    if (off (c.getRed(), expected.getRed()) || off (c.getGreen(), expected.getGreen()) ||
        off (c.getBlue(), expected.getBlue()) || off (c.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}

/** True when some pixel of the area lies within the tolerance of the colour. */
bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    // Row by row, stopping at the first match. Antialiased glyph edges blend with what lies behind
    // them, so a text colour is found where a stroke covers a pixel almost fully; thin text needs
    // a wider tolerance.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourNear (image, x, y, colour, tolerance))
                return true;
    // An empty area ends up here too, so it contains no colour.
    return false;
}

/** True when the area holds anything but the given colour. */
bool hasAnythingBut (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 3)
{
    // The reverse of containsColour: one pixel outside the tolerance is enough. The tests use it
    // negated, to show that a strip is left blank.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! colourNear (image, x, y, background, tolerance))
                return true;
    // An empty area also gives false, so a negated check on a rectangle without width or height
    // would pass without looking at a pixel.
    return false;
}

// Paints the component with its children into an image of its own size, without its parent or a
// window. It therefore needs a size first, and it shows the state at the moment of the call,
// whether or not a repaint is pending.
juce::Image paintOf (juce::Component& component)
{
    // The last argument clears the image to transparent black. Translucent fills thus keep their
    // own alpha in the result instead of being blended with a background, which is why accentOn
    // can be compared directly.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    // False means that the component's own alpha level is not ignored.
    component.paintEntireComponent (g, false);
    return image;
}

// Gives controls the look and feel through a parent, as components without one of their own look
// it up along their parents. Declare it before the controls it adopts: they are then destroyed
// first and leave the parent while it still exists.
struct Styled
{
    // Declared before the parent, so it is destroyed after it.
    CorvaneLookAndFeel lookAndFeel;
    juce::Component parent;

    Styled() { parent.setLookAndFeel (&lookAndFeel); }
    // The parent holds no ownership of the look and feel, and JUCE asserts when one is deleted
    // while a component still refers to it.
    ~Styled() { parent.setLookAndFeel (nullptr); }

    // Makes the control fill the parent and returns it. Calling it again for the same control just
    // resizes both. Several controls may share the parent, because paintOf paints one control and
    // not its siblings.
    template <typename ComponentType>
    ComponentType& adopt (ComponentType& component, int width, int height)
    {
        parent.setSize (width, height);
        component.setBounds (0, 0, width, height);
        parent.addAndMakeVisible (component);
        return component;
    }
};

// All as ARGB. accentOn is accent at alpha 0x38, which is 56 of 255. Pixels are stored
// premultiplied, so at that alpha one stored step is worth about 4.5 in a colour channel; checks
// against it allow 3 instead of 2.
const juce::Colour surface (0xff333942), plainButton (0xff3c434d), outline (0xff474e5b), muted (0xff768093),
    toggleText (0xffc2c9d6), lightText (0xffe2e8f2), accent (0xff95deff), accentOn (0x3895deff);
} // namespace

TEST (LookAndFeel, ColourSchemeInOrder)
{
    CorvaneLookAndFeel lookAndFeel;
    // Pairs of a colour id and the ARGB value it must have. The ids are plain numbers, so the
    // check does not depend on the names of the constants.
    const std::pair<int, juce::uint32> colours[] = {
        { 0x1005700, 0xff282d35 }, { 0x1000b00, 0xff333942 }, { 0x1000a00, 0xff95deff }, { 0x1000c00, 0xff474e5b },
        { 0x1000e00, 0xff768093 }, { 0x1000f00, 0xff95deff }, { 0x1000700, 0xff333942 }, { 0x1000600, 0xffe2e8f2 },
        { 0x1000900, 0x4095deff }, { 0x1000800, 0xffe2e8f2 }, { 0x1000100, 0xff333942 }, { 0x1000101, 0x3895deff },
        { 0x1000102, 0xff768093 }, { 0x1000103, 0xff95deff }, { 0x1000281, 0xffe2e8f2 },
    };
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (LookAndFeel, RadioGroupTextButtonOffAndOn)
{
    Styled styled;
    juce::TextButton button ("Range");
    // The group id decides the look: with one, the body is surface coloured with an outline and
    // text at the left; without one, the button is drawn as in
    // PlainTextButtonIgnoresItsToggleState.
    button.setRadioGroupId (1);
    styled.adopt (button, 120, 30);

    auto image = paintOf (button);
    EXPECT_TRUE (colourNear (image, 110, 15, surface));
    EXPECT_TRUE (colourNear (image, 60, 0, outline)) << "outline along the top";
    EXPECT_TRUE (colourNear (image, 0, 15, outline)) << "outline along the left";
    EXPECT_TRUE (containsColour (image, { 8, 0, 60, 30 }, muted)) << "muted text";
    // Columns 2 to 7 and rows 2 to 27: inside the outline and just short of the text's first
    // column, 8.
    EXPECT_FALSE (hasAnythingBut (image, { 2, 2, 6, 26 }, surface)) << "text starts 8 px in";

    button.setToggleState (true, juce::dontSendNotification);
    image = paintOf (button);
    // The on colour replaces the body instead of being laid over it; over an opaque surface the
    // pixel would have alpha 255, not 56.
    EXPECT_TRUE (colourNear (image, 110, 15, accentOn, 3));
    EXPECT_TRUE (colourNear (image, 60, 0, outline));
    EXPECT_TRUE (containsColour (image, { 8, 0, 60, 30 }, accent, 20)) << "accent text when on";
}

TEST (LookAndFeel, PlainTextButtonIgnoresItsToggleState)
{
    Styled styled;
    juce::TextButton button ("OK");
    styled.adopt (button, 120, 30);
    for (const auto on : { false, true })
    {
        // Without a radio group, both states must give the same picture.
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = paintOf (button);
        EXPECT_TRUE (colourNear (image, 10, 15, plainButton));
        EXPECT_TRUE (colourNear (image, 60, 1, plainButton)) << "no outline";
        EXPECT_TRUE (containsColour (image, { 45, 5, 30, 20 }, lightText, 20)) << "centred light text";
        // Columns 8 to 37 are where left-aligned text would begin, so this tells centred text from
        // the radio button's layout.
        EXPECT_FALSE (hasAnythingBut (image, { 8, 3, 30, 24 }, plainButton)) << "nothing at the left";
    }
}

TEST (LookAndFeel, HoverAndPressBrightenTheBody)
{
    Styled styled;
    juce::TextButton button ("x");
    button.setRadioGroupId (1);
    styled.adopt (button, 60, 30);

    // The expected result, worked out independently of the drawing code: the distance to 255 is
    // divided by 1 + amount, and alpha stays. For the surface's red, 51, an amount of 0.2 gives
    // 255 - 204 / 1.2 = 85, and 0.1 gives 69 after truncation.
    const auto brighten = [] (juce::Colour c, float amount)
    {
        const auto channel = [amount] (juce::uint8 v)
        { return static_cast<juce::uint8> (255 - (255 - v) / (1.0f + amount)); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    };
    const struct
    {
        bool highlighted, down;
        // Pressing wins over hovering and the two do not add up: with both set, the amount is
        // still 0.2.
        float amount;
    } cases[] = { { false, false, 0.0f }, { true, false, 0.1f }, { false, true, 0.2f }, { true, true, 0.2f } };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        // Called directly, so that hover and press are plain arguments and no mouse has to be
        // simulated. The button still supplies the size and the group id. The tolerance of 1
        // covers rounding.
        styled.lookAndFeel.drawButtonBackground (g, button, surface, c.highlighted, c.down);
        EXPECT_TRUE (colourNear (image, 30, 15, brighten (surface, c.amount), 1)) << c.highlighted << c.down;
    }
}

TEST (LookAndFeel, DisabledControlsDrawAtHalfAlpha)
{
    Styled styled;
    juce::TextButton button ("WWWWWW");
    styled.adopt (button, 120, 30);
    button.setEnabled (false);
    const auto image = paintOf (button);
    EXPECT_TRUE (colourNear (image, 10, 15, plainButton)) << "the body keeps its colour";
    EXPECT_FALSE (containsColour (image, { 20, 0, 80, 30 }, lightText, 20)) << "no text at full strength";
    // Half-strength text over the body lies midway between the two colours: for red, (226 + 60) /
    // 2 = 143. That is far from the 226 of full strength, so this check and the one before it
    // cannot both be met by the same pixels.
    EXPECT_TRUE (containsColour (image, { 20, 0, 80, 30 }, lightText.interpolatedWith (plainButton, 0.5f), 20));

    juce::ToggleButton toggle ("Switch");
    styled.adopt (toggle, 120, 24);
    toggle.setEnabled (false);
    const auto off = paintOf (toggle);
    // Track and thumb both at half alpha, the thumb over the track (a 13 px circle from
    // x + 2.5, the track starting at x = 86): together 3/4 covered, the thumb's colour weighing
    // twice the track's.
    const auto pixel = off.getPixelAt (86 + 9, 12);
    // Two layers at half alpha leave 0.5 * 0.5 = 1/4 uncovered, so alpha is 0.75 * 255, about 191.
    EXPECT_NEAR (pixel.getAlpha(), 191, 3);
    // The thumb contributes 0.5 and the track beneath it 0.5 * 0.5 = 0.25; dividing by the total
    // of 0.75 undoes the premultiplication. With reds of 118 and 51 that is about 96.
    EXPECT_NEAR (pixel.getRed(), (muted.getRed() * 0.5 + surface.getRed() * 0.25) / 0.75, 3);
    // Beyond the thumb there is one layer, so alpha is 0.5 * 255, about 128.
    EXPECT_NEAR (off.getPixelAt (86 + 28, 12).getAlpha(), 128, 3) << "track alone";
}

TEST (LookAndFeel, ToggleButtonIsASlidingSwitch)
{
    Styled styled;
    juce::ToggleButton toggle ("Sidechain input");
    styled.adopt (toggle, 222, 24);
    // The track is 34 px wide and ends at the right edge, so it starts at 188. Row trackY + 9 = 12
    // is the middle of the 24 px height, and the thumb's centre is 9 px into the track when off
    // and 25 px when on.
    const auto trackX = 222 - 34, trackY = 3;

    auto image = paintOf (toggle);
    EXPECT_TRUE (colourNear (image, trackX + 9, trackY + 9, muted)) << "thumb off at the left";
    EXPECT_TRUE (colourNear (image, trackX + 25, trackY + 9, surface)) << "track off";
    EXPECT_TRUE (colourNear (image, trackX + 17, trackY, outline, 40)) << "track outline";
    EXPECT_TRUE (containsColour (image, { 0, 0, 100, 24 }, toggleText, 20)) << "label text";

    toggle.setToggleState (true, juce::dontSendNotification);
    image = paintOf (toggle);
    EXPECT_TRUE (colourNear (image, trackX + 25, trackY + 9, accent)) << "thumb on, 16 px to the right";
    EXPECT_TRUE (colourNear (image, trackX + 8, trackY + 9, accentOn, 3)) << "track on";

    // Narrower than the switch: no label, the track centred and overhanging both sides.
    styled.adopt (toggle, 20, 24);
    image = paintOf (toggle);
    // Half the width is 10 and half the track 17, so the track starts at -7 and the thumb, still
    // switched on, has its centre at 18, just inside the 20 px.
    EXPECT_TRUE (colourNear (image, 10 - 17 + 25, 12, accent)) << "thumb of a centred track";
}

TEST (LookAndFeel, ComboBoxOutlineShowsFocus)
{
    Styled styled;
    juce::ComboBox box;
    box.addItem ("Major", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    styled.adopt (box, 222, 26);

    auto image = paintOf (box);
    EXPECT_TRUE (colourNear (image, 100, 0, outline)) << "outline without focus";
    EXPECT_TRUE (colourNear (image, 100, 13, surface));
    EXPECT_TRUE (containsColour (image, { 10, 0, 60, 26 }, accent, 25)) << "accent text";
    // The arrow is looked for in columns 205 to 214, near the right edge and clear of the text.
    EXPECT_TRUE (containsColour (image, { 222 - 17, 9, 10, 8 }, muted, 30)) << "arrow";

    // Keyboard focus is given only to a component that is showing in a real window, so the parent
    // has to go on the desktop for this part.
    styled.parent.addToDesktop (0);
    styled.parent.setVisible (true);
    box.setWantsKeyboardFocus (true);
    pumpMessagesFor (30);
    box.grabKeyboardFocus();
    // Focus arrives through window system events, so messages must run until it does. Without it,
    // the outline check below would mean nothing, hence the assertion.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box.hasKeyboardFocus (false); }, 2000));
    image = paintOf (box);
    EXPECT_TRUE (colourNear (image, 100, 0, accent)) << "accent outline with focus";
    takeOffDesktop (styled.parent);
}

TEST (LookAndFeel, HeadingsInCapitalsAndFooters)
{
    juce::Label heading, footer;
    CorvaneLookAndFeel::styleHeading (heading, "Tuning System");
    CorvaneLookAndFeel::styleFooter (footer, "Corvane " CORVANE_VERSION);
    // The styler changes the text itself to capitals, so the label returns them too; a footer
    // keeps its text as given.
    EXPECT_EQ (heading.getText(), "TUNING SYSTEM");
    EXPECT_TRUE (heading.getFont().isBold());
    EXPECT_FLOAT_EQ (heading.getFont().getHeight(), 11.0f);
    EXPECT_EQ (heading.findColour (juce::Label::textColourId), muted);
    EXPECT_EQ (footer.getText(), "Corvane " CORVANE_VERSION);
    EXPECT_FALSE (footer.getFont().isBold());
    EXPECT_EQ (footer.findColour (juce::Label::textColourId), muted);
}

TEST (Controls, DisplayRangeIconsDrawABarPerOctave)
{
    struct Case
    {
        corvane::DisplayRange range;
        std::vector<int> barRows; // rows a bar covers fully: bars at y 33, 20.5, 8 are 3 px tall
        // Rows that must show the bare body: the gaps between bars, and the places where another
        // range has a bar.
        std::vector<int> emptyRows;
    };
    // The bars lie 12.5 px apart. The middle one runs from 20.5 to 23.5, so it covers rows 21 and
    // 22 fully and 20 and 23 by half; row 22 is sampled because a half-covered row would have a
    // blended colour.
    const Case cases[] = {
        { corvane::DisplayRange::twoOctaves, { 34, 22, 9 }, { 28, 15 } },
        { corvane::DisplayRange::oneFullOctave, { 34, 9 }, { 22, 28, 15 } },
        { corvane::DisplayRange::twoHalfOctaves, { 22 }, { 34, 9, 28, 15 } },
    };
    Styled styled;
    for (const auto& c : cases)
    {
        DisplayRangeIcon icon (c.range);
        // Without a group id the body would be drawn in the plain button's colour, as it is for
        // the root step icons.
        icon.setRadioGroupId (1);
        styled.adopt (icon, 44, 44);
        for (const auto on : { false, true })
        {
            icon.setToggleState (on, juce::dontSendNotification);
            const auto image = paintOf (icon);
            const auto bar = on ? accent : muted;
            const auto body = on ? accentOn : surface;
            for (const auto row : c.barRows)
            {
                EXPECT_TRUE (colourNear (image, 22, row, bar)) << static_cast<int> (c.range) << " row " << row;
                EXPECT_TRUE (colourNear (image, 6, row, body, 3)) << "bars are inset by 8";
            }
            for (const auto row : c.emptyRows)
                EXPECT_TRUE (colourNear (image, 22, row, body, 3)) << static_cast<int> (c.range) << " row " << row;
        }
    }
}

TEST (Controls, RootStepIconsPointTheirWay)
{
    Styled styled;
    for (const auto up : { true, false })
    {
        RootStepIcon icon (up);
        styled.adopt (icon, 32, 32);
        const auto image = paintOf (icon);
        // The triangle's wide base is 3.5 px from the centre on the side away from the apex.
        EXPECT_TRUE (colourNear (image, 16 + 4, up ? 18 : 13, accent, 30)) << (up ? "up" : "down");
        // The mirrored row lies towards the apex, where the triangle is too narrow to reach 4 px
        // from the centre. For up, the base is at 19.5, so row 18 is filled and row 13 shows the
        // body; for down, the base is at 12.5 and the rows swap.
        EXPECT_TRUE (colourNear (image, 16 + 4, up ? 13 : 18, plainButton, 3)) << (up ? "up" : "down");
    }
}

TEST (Controls, SpellingToggleShowsTheParametersSign)
{
    auto processor = makeProcessor();
    // The id must name a choice parameter, as the result of the cast is dereferenced unchecked.
    // The processor is declared before the toggle and so outlives it.
    auto& parameter = *dynamic_cast<juce::AudioParameterChoice*> (processor->parameters.getParameter ("noteSpelling"));
    Styled styled;
    NoteSpellingToggle toggle (parameter);
    styled.adopt (toggle, 24, 24);

    const auto flat = paintOf (toggle);
    EXPECT_TRUE (containsColour (flat, { 4, 2, 16, 20 }, accent, 40)) << "a sign in the accent colour";
    EXPECT_TRUE (colourNear (flat, 12, 0, outline)) << "outline";
    // Index 1 stands for sharps. No messages are pumped before the next picture, so the toggle has
    // to show the new value as soon as it is painted.
    parameter = 1;
    const auto sharp = paintOf (toggle);
    EXPECT_TRUE (containsColour (sharp, { 4, 2, 16, 20 }, accent, 40));

    // Both pictures contain the accent colour, so that alone cannot tell the signs apart; the
    // count of differing pixels does.
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            differing += flat.getPixelAt (x, y) != sharp.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 10) << "the sharp sign is not the flat sign";
}

TEST (Controls, LevelIndicatorLightsOneLight)
{
    struct Case
    {
        corvane::InputLevel level;
        const char* title;
        int lit; // index of the lit light, -1 for none
    };
    // The last case is a value outside the enumeration's named levels: it must read as no signal
    // and light nothing, rather than pick a light out of range.
    const Case cases[] = {
        { corvane::InputLevel::silent, "Signal: none", 0 },
        { corvane::InputLevel::tooQuiet, "Signal: too quiet", 1 },
        { corvane::InputLevel::loudEnough, "Signal: present", 2 },
        { static_cast<corvane::InputLevel> (7), "Signal: none", -1 },
    };
    // In the order of the lights from left to right, which is also the order of the lit index.
    const juce::uint32 hues[] = { 0xffe55960, 0xffffbb24, 0xff63d698 };

    InputLevelLed led;
    EXPECT_EQ (led.getTitle(), "Signal: none");
    led.setBounds (0, 0, 222, 24);
    for (const auto& c : cases)
    {
        led.setLevel (c.level);
        EXPECT_EQ (led.getTitle(), c.title);
        const auto image = paintOf (led);
        for (int i = 0; i < 3; ++i)
        {
            const auto hue = juce::Colour (hues[i]);
            // Centres at 187, 202 and 217: the row of lights takes the last 40 px of the width. An
            // unlit light keeps its hue at alpha 0x38. The cast selects the 0 to 255 overload of
            // withAlpha instead of the one taking a fraction.
            EXPECT_TRUE (colourNear (image, 187 + 15 * i, 12, i == c.lit ? hue : hue.withAlpha ((juce::uint8)0x38), 3))
                << c.title << " light " << i;
        }
        EXPECT_TRUE (containsColour (image, { 0, 0, 174, 24 }, toggleText, 30)) << "the word Signal";
        // The lights begin at 222 - 40 = 182 and the text area ends at 174, which leaves these 8
        // columns. They must be fully transparent, so the indicator paints no background either.
        EXPECT_FALSE (hasAnythingBut (image, { 174, 0, 8, 24 }, juce::Colours::transparentBlack))
            << "gap after the text";
    }

    // At 40 px the lights fill the width and there is no room for text.
    led.setBounds (0, 0, 40, 24);
    led.setLevel (corvane::InputLevel::silent);
    const auto narrow = paintOf (led);
    // The same spacing as in the wide layout, counted from 0: centres at 5, 20 and 35.
    EXPECT_TRUE (colourNear (narrow, 5, 12, juce::Colour (hues[0])));
    EXPECT_TRUE (colourNear (narrow, 20, 12, juce::Colour (hues[1]).withAlpha ((juce::uint8)0x38), 3));
    EXPECT_TRUE (colourNear (narrow, 35, 12, juce::Colour (hues[2]).withAlpha ((juce::uint8)0x38), 3));
    // Both start as true, so the checks fail unless the call writes false into them. Clicks then
    // pass through to whatever lies beneath.
    bool clicksToSelf = true, clicksToChildren = true;
    led.getInterceptsMouseClicks (clicksToSelf, clicksToChildren);
    EXPECT_FALSE (clicksToSelf);
    EXPECT_FALSE (clicksToChildren);
}

TEST (Controls, LevelIndicatorRepaintsOnlyOnChange)
{
    InputLevelLed led;
    led.setBounds (0, 0, 222, 24);
    // JUCE drops repaint requests for invisible components, so without this the counter would stay
    // at 0.
    led.setVisible (true);
    int repaints = 0;
    // The component takes ownership of the counter, which writes to the local variable.
    led.setCachedComponentImage (new RepaintCounter (repaints));
    // Anything counted while setting up is discarded.
    repaints = 0;

    led.setLevel (corvane::InputLevel::tooQuiet);
    EXPECT_EQ (repaints, 1);
    led.setLevel (corvane::InputLevel::tooQuiet);
    EXPECT_EQ (repaints, 1);
    led.setLevel (corvane::InputLevel::loudEnough);
    EXPECT_EQ (repaints, 2);
    // The variable is declared after the component and so is destroyed first; removing the counter
    // here keeps it from outliving what it refers to.
    led.setCachedComponentImage (nullptr);
}

TEST (Controls, RadioButtonRowWidthsAndClicks)
{
    struct Case
    {
        int width;
        std::vector<juce::Rectangle<int>> bounds;
    };
    // With gaps of 4 px, 140 leaves 44 for each button. At 100, each gets 92 / 3 = 30.67, and it
    // is the edges that are truncated, not the widths: 0 to 30, 34 to 65 and 69 to 100. The row
    // thus ends exactly at its width with no pixel lost.
    const Case cases[] = {
        { 140, { { 0, 0, 44, 44 }, { 48, 0, 44, 44 }, { 96, 0, 44, 44 } } },
        { 100, { { 0, 0, 30, 44 }, { 34, 0, 31, 44 }, { 69, 0, 31, 44 } } },
    };
    for (const auto& c : cases)
    {
        RadioButtons row ({ "a", "b", "c" }, nullptr);
        row.setBounds (0, 0, c.width, 44);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (row.getButton (i)->getBounds(), c.bounds[static_cast<size_t> (i)])
                << c.width << " px, button " << i;
            // With nullptr as the second argument, the row consists of ordinary text buttons.
            EXPECT_NE (dynamic_cast<juce::TextButton*> (row.getButton (i)), nullptr);
            EXPECT_EQ (row.getButton (i)->getRadioGroupId(), 1);
        }
        EXPECT_EQ (row.getButton (1)->getButtonText(), "b");
    }

    RadioButtons row ({ "a", "b" }, nullptr);
    std::vector<int> selected;
    row.onSelect = [&] (int index) { selected.push_back (index); };
    // triggerClick posts a message instead of clicking at once, so nothing is selected until
    // messages are pumped below; the order of the two clicks is kept.
    row.getButton (1)->triggerClick();
    row.getButton (0)->triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (selected, (std::vector<int> { 1, 0 }));
    // The row only reports the index; showing the selection is left to whoever handles onSelect.
    EXPECT_FALSE (row.getButton (1)->getToggleState()) << "a click does not switch the button itself";
}

namespace
{
// Builds a reading with a pitch. The frequency stays at 440 whatever the note, so the texts
// expected below can only come from the nearest note and its deviation. The last member is the
// distance from note 60.
corvane::PitchReading readingNear (int midiNote, float cents)
{
    corvane::PitchReading reading;
    reading.frequencyHz = 440.0f;
    reading.nearestNote = corvane::NearestNote { midiNote, cents, midiNote - 60 };
    return reading;
}
} // namespace

TEST (Controls, NoteReadoutShowsTheNearestNoteAndItsDeviation)
{
    using corvane::NoteSpelling;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::optional<corvane::PitchReading> reading; // nothing: no pitch
        NoteSpelling spelling;
        float inTuneCents;
        const char* note;
        // Where a digit follows the minus sign, the literal is split in two: a hex escape takes in
        // every hex digit after it, so the digit would otherwise become part of the escape.
        const char* deviation;
        // The edge is exclusive and the exact value is judged, not the rounded one: 14.9 and 15.0
        // both read +15, but only the first is in tune.
        bool inTune;
    };
    const Case cases[] = {
        { "no pitch", std::nullopt, NoteSpelling::flats, 15.0f, "\xe2\x80\x93", "", false },
        { "a little sharp", readingNear (64, 3.2f), NoteSpelling::flats, 15.0f, "E4", "+3 \xc2\xa2", true },
        { "half a cent rounds away from 0", readingNear (64, 2.5f), NoteSpelling::flats, 15.0f, "E4", "+3 \xc2\xa2",
          true },
        { "flat, with the minus sign", readingNear (61, -3.4f), NoteSpelling::flats, 15.0f, "Db4",
          "\xe2\x88\x92"
          "3 \xc2\xa2",
          true },
        { "in sharps", readingNear (61, -3.4f), NoteSpelling::sharps, 15.0f, "C#4",
          "\xe2\x88\x92"
          "3 \xc2\xa2",
          true },
        { "a hair flat of 0", readingNear (64, -0.4f), NoteSpelling::flats, 15.0f, "E4", "0 \xc2\xa2", true },
        { "just inside the window", readingNear (64, 14.9f), NoteSpelling::flats, 15.0f, "E4", "+15 \xc2\xa2", true },
        { "the window's edge is out of tune", readingNear (64, 15.0f), NoteSpelling::flats, 15.0f, "E4", "+15 \xc2\xa2",
          false },
        { "below the window", readingNear (64, -15.0f), NoteSpelling::flats, 15.0f, "E4",
          "\xe2\x88\x92"
          "15 \xc2\xa2",
          false },
        { "a narrower window", readingNear (60, 5.0f), NoteSpelling::flats, 5.0f, "C4", "+5 \xc2\xa2", false },
        { "far off", readingNear (66, 48.6f), NoteSpelling::sharps, 15.0f, "F#4", "+49 \xc2\xa2", false },
        { "the lowest note", readingNear (0, 0.0f), NoteSpelling::flats, 15.0f, "C-1", "0 \xc2\xa2", true },
        { "the highest note", readingNear (127, 0.0f), NoteSpelling::flats, 15.0f, "G9", "0 \xc2\xa2", true },
        { "beyond the texts", readingNear (64, -5000.0f), NoteSpelling::flats, 15.0f, "E4",
          "\xe2\x88\x92"
          "1200 \xc2\xa2",
          false },
        { "a note beyond MIDI", readingNear (128, 0.0f), NoteSpelling::flats, 15.0f, "\xe2\x80\x93", "", false },
        { "no deviation to show", readingNear (64, nan), NoteSpelling::flats, 15.0f, "\xe2\x80\x93", "", false },
    };

    NoteReadout readout;
    readout.setBounds (0, 0, 222, 40);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One readout serves every case, so this also shows that nothing of an earlier reading
        // remains, above all when the next one has no pitch.
        readout.show (readingNear (64, 3.0f), NoteSpelling::flats, 15.0f); // something else first
        readout.show (c.reading.value_or (corvane::PitchReading {}), c.spelling, c.inTuneCents);
        EXPECT_EQ (readout.getNoteText(), juce::String::fromUTF8 (c.note));
        EXPECT_EQ (readout.getDeviationText(), juce::String::fromUTF8 (c.deviation));
        EXPECT_EQ (readout.isShownInTune(), c.inTune);

        const auto image = paintOf (readout);
        const juce::Rectangle<int> noteArea { 0, 0, 84, 40 }, deviationArea { 84, 0, 138, 40 };
        const auto hasPitch = juce::String (c.deviation).isNotEmpty();
        EXPECT_TRUE (containsColour (image, noteArea, hasPitch ? lightText : muted, 30)) << "the note or the dash";
        // Compared for equality, so the accent colour must also be absent when the note is out of
        // tune or there is no pitch.
        EXPECT_EQ (containsColour (image, deviationArea, accent, 40), c.inTune) << "the deviation in the accent colour";
        // Without a pitch both colours must be missing, which means the deviation area stays
        // empty.
        EXPECT_EQ (containsColour (image, deviationArea, toggleText, 30), hasPitch && ! c.inTune)
            << "the deviation in plain text";
    }
}

TEST (Controls, NoteReadoutRepaintsOnlyWhenWhatItShowsChanges)
{
    NoteReadout readout;
    readout.setBounds (0, 0, 222, 40);
    readout.setVisible (true);
    int repaints = 0;
    // Owned by the readout and removed at the end of the test, before the variable it counts into
    // is destroyed.
    readout.setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0;

    using corvane::NoteSpelling;
    struct Step
    {
        const char* what;
        corvane::PitchReading reading;
        NoteSpelling spelling;
        bool repaints;
    };
    // Each step starts from what the one before left on show, so their order matters. For example,
    // 3.2 and 3.4 both read +3 and need no repaint, while 3.6 reads +4; E4 has the same name in
    // flats and sharps.
    const Step steps[] = {
        { "no pitch, as at the start", {}, NoteSpelling::flats, false },
        { "a note", readingNear (64, 3.2f), NoteSpelling::flats, true },
        { "the same again", readingNear (64, 3.2f), NoteSpelling::flats, false },
        { "a deviation that rounds the same", readingNear (64, 3.4f), NoteSpelling::flats, false },
        { "another spelling, the same name", readingNear (64, 3.4f), NoteSpelling::sharps, false },
        { "another deviation", readingNear (64, 3.6f), NoteSpelling::sharps, true },
        { "the same text, now out of tune", readingNear (64, 15.3f), NoteSpelling::sharps, true },
        { "the same text and colour", readingNear (64, 15.4f), NoteSpelling::sharps, false },
        { "another note", readingNear (65, 15.4f), NoteSpelling::sharps, true },
        { "no pitch", {}, NoteSpelling::sharps, true },
        { "still none, another spelling", {}, NoteSpelling::flats, false },
    };
    for (const auto& step : steps)
    {
        repaints = 0;
        readout.show (step.reading, step.spelling, 15.0f);
        // Whether there was a repaint is what counts, not how many: one change may mark more than
        // one area.
        EXPECT_EQ (repaints > 0, step.repaints) << step.what;
    }
    readout.setCachedComponentImage (nullptr);
}

TEST (Controls, NoteReadoutIsReadAsTheCurrentNote)
{
    NoteReadout readout;
    // Created directly, so neither a window nor a screen reader is needed.
    const auto handler = readout.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Current note");
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::label);
    // Owned by the handler, so it is valid only as long as the handler is.
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_TRUE (value->isReadOnly());

    EXPECT_EQ (value->getCurrentValueAsString(), "No pitch");
    readout.show (readingNear (61, -3.4f), corvane::NoteSpelling::sharps, 15.0f);
    // The same interface object now gives the new text, so the value is taken from the readout on
    // each request, not stored when the handler was made. Note and deviation are joined by a
    // space.
    EXPECT_EQ (value->getCurrentValueAsString(), juce::String::fromUTF8 ("C#4 \xe2\x88\x92"
                                                                         "3 \xc2\xa2"));
}
