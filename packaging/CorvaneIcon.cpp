// Draws Corvane's application icon from the plug-in's own look: its dark window, a few rows of
// the scale's grid with the root's row in the accent blue, the row of the sung note lit in
// amber, and a pitch history in the accent colour that rises onto the lit row. Writes one PNG
// per size in the layout of an icon theme: DIR/<size>x<size>/apps/NAME.png.
//   usage: corvane_icon DIR NAME SIZE...
#include "presentation/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <iostream>

namespace
{
namespace palette = corvane::palette;

// Heights of the grid's rows, as fractions of the icon from the top.
constexpr float gridRows[] = { 0.24f, 0.40f, 0.56f, 0.72f };
constexpr float litRow = 0.40f;
constexpr float rootRow = 0.72f;
constexpr float gridLeft = 0.14f;
constexpr float gridRight = 0.86f;

juce::Image drawIcon (int size)
{
    const auto s = static_cast<float> (size);
    const auto at = [s] (float x, float y) { return juce::Point<float> (x * s, y * s); };
    const auto thin = std::max (1.0f, s / 48.0f);

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    g.setColour (juce::Colour (palette::background));
    g.fillRoundedRectangle (0.0f, 0.0f, s, s, 0.18f * s);

    for (const auto row : gridRows)
    {
        g.setColour (juce::Colour (row == rootRow ? palette::accent : palette::outline));
        g.drawLine ({ at (gridLeft, row), at (gridRight, row) }, thin);
    }

    // The lit row: a soft band with the row's line drawn strong in amber.
    const auto amber = juce::Colour (palette::inTune);
    g.setColour (amber.withAlpha (0.22f));
    g.fillRect (juce::Rectangle<float> (at (gridLeft, litRow - 0.06f), at (gridRight, litRow + 0.06f)));
    g.setColour (amber);
    g.drawLine ({ at (gridLeft, litRow), at (gridRight, litRow) }, 2.0f * thin);

    // A voice that starts below the root, slides up and settles in tune on the lit row.
    juce::Path history;
    history.startNewSubPath (at (gridLeft, 0.82f));
    history.cubicTo (at (0.36f, 0.82f), at (0.42f, 0.46f), at (0.58f, 0.42f));
    history.quadraticTo (at (0.66f, 0.40f), at (0.76f, litRow));
    g.setColour (juce::Colour (palette::accent));
    g.strokePath (history, juce::PathStrokeType (std::max (1.5f, s / 16.0f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));

    const auto marker = std::max (1.5f, s / 12.0f);
    g.setColour (juce::Colour (palette::lightText));
    g.fillEllipse (juce::Rectangle<float> (2.0f * marker, 2.0f * marker).withCentre (at (0.76f, litRow)));
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory() || (file.exists() && ! file.deleteFile()))
        return false;
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: corvane_icon DIR NAME SIZE...\n";
        return 2;
    }
    const juce::File themeDirectory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String name (argv[2]);

    for (int i = 3; i < argc; ++i)
    {
        const auto size = juce::String (argv[i]).getIntValue();
        if (size <= 0)
        {
            std::cerr << "not an icon size: " << argv[i] << '\n';
            return 2;
        }
        const auto sizeName = juce::String (size) + "x" + juce::String (size);
        const auto file = themeDirectory.getChildFile (sizeName).getChildFile ("apps").getChildFile (name + ".png");
        if (! writePng (drawIcon (size), file))
        {
            std::cerr << "could not write " << file.getFullPathName() << '\n';
            return 1;
        }
    }
    return 0;
}
