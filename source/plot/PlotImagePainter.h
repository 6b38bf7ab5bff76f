#pragma once

#include "presentation/Layout.h"
#include "theory/NoteNaming.h"
#include "theory/Scales.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The still layer of the pitch plot: every scale-step line as a band in its colour, its note
    name in the left gutter and its scale-degree label at its right end, root lines and their
    labels in the root colour (every line's labels, or those the content names: a picture whose
    lines lie closer than its labels are tall labels only some). A pure function of the line
    list (from the plot layout), the metrics and width it was laid out for, the naming and the
    scale, drawn with the framework's software renderer, so it needs no OpenGL context: the
    plot uploads it as a texture, and pictures made offline paint the same lines.

    [one thread at a time, and in a program with a GUI only the message thread] The
    framework's text layout switches the process's C locale while it measures a string, so two
    threads laying out text at once can free the locale name under each other. */
class PlotImagePainter final
{
public:
    /** What the layer shows, in the plot's logical pixels. */
    struct Content
    {
        const std::vector<corvane::TuningLine>& lines;
        corvane::PlotMetrics metrics;
        float width = 0.0f; // the width the lines were laid out for
        corvane::NoteNaming naming;
        corvane::Scale scale = corvane::defaultScale;
        const std::vector<bool>* labelled = nullptr; // per line, whether its labels show; all when none
    };

    /** Paints the lines and labels in logical pixels onto whatever g draws into. */
    static void paint (juce::Graphics& g, const Content& content);

    /** A transparent image of physicalWidth × physicalHeight pixels with the content painted
        at scaleFactor physical pixels per logical pixel; a null image when either size is
        below 1. */
    static juce::Image render (const Content& content, int physicalWidth, int physicalHeight, float scaleFactor);
};
