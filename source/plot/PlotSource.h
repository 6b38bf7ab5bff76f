#pragma once

#include "analysis/MusicalSettings.h"
#include "analysis/PitchReading.h"
#include "theory/DisplayRange.h"

/** What the pitch plot draws from, read-only: the choices that shape the plot, the analysis
    it shows and the plot settings. Every call is lock-free and allocation-free, for the OpenGL
    thread's frames. [any thread] */
class PlotSource
{
public:
    /** What places and names the lines: the musical settings in force (root, scale, tuning
        system, yardstick, naming, and the detector's highest note, which bounds what can be
        shown) and the display range, the plot's own. */
    struct Choices : corvane::MusicalSettings
    {
        corvane::DisplayRange range = corvane::defaultDisplayRange;
    };

    /** How the plot draws what it shows. */
    struct Settings
    {
        float historySeconds = 0.0f;
        float inTuneCents = 0.0f;
        float litBandScale = 0.0f;
        double profileSpinSeconds = 0.0; // busy-waited after each frame, to profile a loaded machine
    };

    virtual ~PlotSource() = default;

    virtual Choices plotChoices() const noexcept = 0;
    virtual Settings plotSettings() const noexcept = 0;

    /** The analysis's sample rate, 0 before it is known. */
    virtual double analysisSampleRate() const noexcept = 0;

    /** The reading whose marker and lit row are shown, and the history under the wash: the
        live ones, or those a demonstration stages in their place. */
    virtual corvane::PitchReading shownReading() const noexcept = 0;
    virtual corvane::PitchHistory shownHistory() const noexcept = 0;
};
