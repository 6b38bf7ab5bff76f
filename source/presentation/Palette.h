#pragma once

#include <cstdint>

/** Corvane's one palette, named by role: the window and its controls, the signal lights and
    the pitch plot. Colours are 32-bit ARGB; the plot's OpenGL layers take them as float
    components (rgbOf), and the two plot colours that fall between 8-bit steps are given as
    floats directly. Every colour on screen (and in pictures made offline) comes from here. */
namespace corvane::palette
{
using Argb = std::uint32_t;

// The window and its controls.
inline constexpr Argb background = 0xff282d35;
inline constexpr Argb surface = 0xff333942;     // combo box, popup menu, button off, switch track off
inline constexpr Argb plainButton = 0xff3c434d; // text buttons outside a radio group
inline constexpr Argb outline = 0xff474e5b;
inline constexpr Argb mutedText = 0xff768093;  // button text off, combo arrow, headings, footer
inline constexpr Argb toggleText = 0xffc2c9d6; // switch labels and the level indicator's label
inline constexpr Argb lightText = 0xffe2e8f2;
inline constexpr Argb accent = 0xff95deff;          // whatever is selected or on, and the root note
inline constexpr Argb accentOn = 0x3895deff;        // button on, switch track on
inline constexpr Argb accentHighlight = 0x4095deff; // highlighted popup menu item

// The pitch plot.
inline constexpr Argb plotClear = background;
inline constexpr Argb rootLine = accent; // root lines and their labels
inline constexpr Argb scaleLine = 0xff4f5664;
inline constexpr Argb lineLabel = mutedText;
inline constexpr Argb historyWash = 0xff376d7f;
inline constexpr Argb inTune = 0xffffbb24; // the lit row of the note sung in tune
inline constexpr Argb clippingMarker = 0xffe55960;
// A written melody's notes behind a take's pitch, by how each was sung.
inline constexpr Argb writtenInTune = inTune;
inline constexpr Argb writtenOffPitch = accent;
inline constexpr Argb writtenWrong = clippingMarker;
inline constexpr Argb writtenMissed = mutedText;

// The input level lights, lit; unlit they keep their hue at unlitLightAlpha.
inline constexpr Argb signalNone = clippingMarker;
inline constexpr Argb signalTooQuiet = inTune;
inline constexpr Argb signalPresent = 0xff63d698;
inline constexpr std::uint8_t unlitLightAlpha = 0x38;

constexpr Argb withAlpha (Argb colour, std::uint8_t alpha) noexcept
{
    return (colour & 0x00ffffffu) | (static_cast<Argb> (alpha) << 24);
}

/** Colour components from 0 to 1, as OpenGL takes them. */
struct Rgb
{
    float r, g, b;
};

constexpr Rgb rgbOf (Argb colour) noexcept
{
    const auto component = [colour] (int shift) { return static_cast<float> ((colour >> shift) & 0xffu) / 255.0f; };
    return { component (16), component (8), component (0) };
}

/** The plot's shaded bands where no pitch can be detected: the background at 70 %. */
inline constexpr Rgb undetectableBand { 0.10980392f, 0.12352941f, 0.14549020f };

/** The pitch marker: a warm white. */
inline constexpr Rgb marker { 1.0f, 0.94666666f, 0.82823533f };
} // namespace corvane::palette
