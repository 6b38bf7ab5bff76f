#pragma once

#include "analysis/PitchReading.h"
#include "presentation/Layout.h"
#include "theory/DisplayRange.h"
#include "theory/NoteNaming.h"

#include <optional>

namespace corvane
{
/** Everything that decides how a frame of the plot looks, reduced so that two equal
    appearances draw the same picture: a plot redrawn only when its appearance changes looks
    exactly as one redrawn all the time. The analysis counts only while it shows a pitch: new
    frames of silence scroll an empty history and move nothing. */
struct PlotAppearance
{
    // What places the lines, bands and labels.
    LayoutKey layout;
    NoteNaming naming;
    float historySeconds = 0.0f;
    float inTuneCents = 0.0f;
    float litBandScale = 0.0f;
    double sampleRate = 0.0;
    int highestNote = defaultHighestNote; // bounds the shading of what the detector cannot report

    // The marker, the lit row and the wash, while any of them shows a pitch.
    bool showsPitch = false;
    float markerHz = 0.0f;
    bool clipping = false;
    std::optional<NearestNote> nearest;
    int historyWriteIndex = 0;
    int historyCount = 0;

    bool operator== (const PlotAppearance& other) const noexcept;
    bool operator!= (const PlotAppearance& other) const noexcept { return ! (*this == other); }
};

/** Whether the marker or the visible span of the history holds a pitch. */
bool showsPitch (const PitchReading& reading, const PitchHistory& history, double sampleRate,
                 float historySeconds) noexcept;

/** Fills in the analysis part of an appearance whose settings part is already set: the
    reading's marker and the history's position while they show a pitch, nothing otherwise. */
void describeAnalysis (PlotAppearance& appearance, const PitchReading& reading, const PitchHistory& history) noexcept;
} // namespace corvane
