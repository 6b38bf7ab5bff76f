#pragma once

#include "analysis/HighestNote.h"
#include "analysis/PitchReading.h"
#include "theory/DisplayRange.h"
#include "theory/NoteNaming.h"
#include "theory/Yardstick.h"

/** What the pitch plot draws from, read-only: the choices that shape the plot, the analysis
    it shows and the plot settings. Every call is lock-free and allocation-free, for the OpenGL
    thread's frames. [any thread] */
class PlotSource
{
public:
    /** The settings that place and name the lines: root, tuning, scale, display range, naming and
        the yardstick. */
    struct Choices
    {
        int rootNote = corvane::defaultRootNote;
        corvane::TuningSystem tuning = corvane::TuningSystem::equalTemperament;
        corvane::Scale scale = corvane::Scale::major;
        corvane::DisplayRange range = corvane::DisplayRange::twoOctaves;
        corvane::NoteNaming naming;
        corvane::Yardstick yardstick;
    };

    /** How the plot draws what it shows. */
    struct Settings
    {
        float historySeconds = 0.0f;
        float inTuneCents = 0.0f;
        float litBandScale = 0.0f;
        double profileSpinSeconds = 0.0;               // busy-waited after each frame, to profile a loaded machine
        int highestNote = corvane::defaultHighestNote; // the detector's, which bounds what can be shown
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
