#pragma once

#include "analysis/PitchReading.h"

#include <string_view>

/** What the unattended screenshot needs of the plug-in to stage its demonstration: the sample
    rate and root it waits for, the root steps and settings it writes, and the history it puts
    on show in place of the live analysis. [message thread] */
class DemonstrationStage
{
public:
    virtual ~DemonstrationStage() = default;

    /** Whether the plug-in runs as the standalone app, the only place a screenshot is taken. */
    virtual bool runsAsStandaloneApp() const noexcept = 0;

    /** The analysis's sample rate, 0 before audio runs; and the root in force. */
    virtual double stageSampleRate() const noexcept = 0;
    virtual int stageRootNote() const noexcept = 0;

    /** Asks for the root to move by a number of semitones at the next audio block. */
    virtual void requestRootSteps (int semitones) noexcept = 0;

    /** Puts every choice parameter at its default and the analysis on the main input. */
    virtual void applyDefaultSettings() = 0;

    /** Puts a yardstick in force, given as the saved state's attributes, "key=value" pairs
        separated by semicolons; what does not read stays at its default. */
    virtual void stageYardstick (std::string_view attributes) = 0;

    /** Whether the staged display is on show; and puts a history on show, with the staged
        reading, instead of the live analysis. */
    virtual bool isDisplayStaged() const noexcept = 0;
    virtual void stageDisplay (const corvane::PitchHistory& history) noexcept = 0;
};
