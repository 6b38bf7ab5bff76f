#pragma once

#include "analysis/PitchReading.h"
#include "presentation/NoteReadoutText.h"
#include "theory/NoteNames.h"
#include "theory/NoteNaming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** The nearest note of the current reading and its deviation, e.g. "E4" and "+3 ¢": the note
    in the chosen spelling, the deviation in the accent colour while the note is in tune (as
    the plot lights its row), and an en dash when there is no pitch.

    Every text it can show is built once, when it is created, so following the reading
    allocates nothing; it repaints only when what it shows changes. Screen readers find it as
    "Current note", with the shown texts as its value. [message thread] */
class NoteReadout final : public juce::Component
{
public:
    NoteReadout();
    ~NoteReadout() override;

    /** Shows the reading's nearest note as the naming names it in the reading's key; the
        deviation counts as in tune below inTuneCents (see corvane::isInTune). Does nothing, and
        repaints nothing, when it would show the same as now. */
    void show (const corvane::PitchReading& reading, const corvane::NoteNaming& naming, float inTuneCents);

    /** The same, naming notes by the spelling alone. */
    void show (const corvane::PitchReading& reading, corvane::NoteSpelling spelling, float inTuneCents);

    /** The texts shown now; the deviation is empty without a pitch. */
    const juce::String& getNoteText() const noexcept;
    const juce::String& getDeviationText() const noexcept;

    /** Whether the deviation is shown in the accent colour. */
    bool isShownInTune() const noexcept { return shown.inTune; }

    /** Draws its texts this many times their usual size (1 or more), so that a window scaled
        down to fit a small screen still shows them at their usual size in pixels; the owner
        gives the readout room for it (see heightAt). Repaints when it changes. */
    void setMagnification (float magnification);
    float getMagnification() const noexcept { return magnification; }

    /** The readout's usual height, and its height at a magnification. */
    static constexpr int usualHeight = 40;
    static int heightAt (float magnification) noexcept;

    /** What a screen reader reads as the value, e.g. "E4 +3 ¢", or "No pitch". */
    juce::String getAccessibleValue() const;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    // Names of MIDI notes 0..127 by spelling, and deviations by cents + largestShownCents.
    std::array<std::array<juce::String, 128>, corvane::allNoteSpellings.size()> noteNames;
    std::vector<juce::String> deviationTexts;
    const juce::String noPitch, noDeviation;
    juce::Font noteFont, deviationFont;
    float magnification = 1.0f;

    /** What is on screen, as texts from the tables above. Equal when it looks the same: a
        natural note is the same text in either spelling. */
    struct Shown
    {
        juce::String note;
        const juce::String* deviation;
        bool inTune;

        bool operator== (const Shown& other) const noexcept
        {
            return note == other.note && *deviation == *other.deviation && inTune == other.inTune;
        }
    };
    Shown shown { noPitch, &noDeviation, false };

    Shown whatToShow (const corvane::PitchReading& reading, const corvane::NoteNaming& naming, float inTuneCents) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteReadout)
};
