#include "plot/PlotImagePainter.h"

#include "presentation/Palette.h"

namespace
{
namespace palette = corvane::palette;

juce::Rectangle<float> rectangleOf (const corvane::Box& box)
{
    return { box.x, box.y, box.width, box.height };
}
} // namespace

void PlotImagePainter::paint (juce::Graphics& g, const Content& content)
{
    const auto& metrics = content.metrics;
    const juce::Colour rootColour (palette::rootLine);

    for (const auto& line : content.lines)
    {
        g.setColour (line.isRoot ? rootColour : juce::Colour (palette::scaleLine));
        g.fillRect (rectangleOf (corvane::lineBand (line, metrics, content.width)));
    }

    const juce::Font plainFont (juce::FontOptions (metrics.labelFontHeight));
    const juce::Font boldFont (juce::FontOptions (metrics.labelFontHeight, juce::Font::bold));
    for (size_t i = 0; i < content.lines.size(); ++i)
    {
        if (content.labelled != nullptr && ! (*content.labelled)[i])
            continue;
        const auto& line = content.lines[i];
        g.setFont (line.isRoot ? boldFont : plainFont);
        g.setColour (line.isRoot ? rootColour : juce::Colour (palette::lineLabel));
        g.drawText (
            corvane::writtenNoteName (line.midiNote, content.naming, line.midiNote - line.semitones, content.scale),
            rectangleOf (corvane::noteNameBox (line, metrics)), juce::Justification::centredRight, true);
        g.drawText (corvane::scaleDegreeLabel (content.scale, line.semitones),
                    rectangleOf (corvane::intervalLabelBox (line, metrics, content.width)),
                    juce::Justification::centredLeft, true);
    }
}

juce::Image PlotImagePainter::render (const Content& content, int physicalWidth, int physicalHeight, float scaleFactor)
{
    if (physicalWidth < 1 || physicalHeight < 1)
        return {};

    // Cleared at the start, since bands and labels leave the rest untouched; without lines it
    // stays fully transparent.
    juce::Image image (juce::Image::ARGB, physicalWidth, physicalHeight, true);
    if (! content.lines.empty())
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scaleFactor));
        paint (g, content);
    }
    return image;
}
