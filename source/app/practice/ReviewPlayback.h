#pragma once

#include "app/practice/TakePlayback.h"
#include "melody/WrittenMelody.h"
#include "review/AnalysisSettings.h"

#include <memory>
#include <optional>

namespace corvane::app
{
/** What the review plays through the app's TakePlayback: the take, from a moment to its end or
    to the end of one note, and the place to resume it from where it was stopped; or the melody
    the take is judged against, in a soft tone rendered once into a temporary file. One of them
    at a time; follow(), called while either plays, notices where the take is and when what
    plays has ended. [message thread] */
class ReviewPlayback final
{
public:
    /** output is not owned and must outlive this. */
    explicit ReviewPlayback (TakePlayback& output);

    //==============================================================================
    /** Plays a take from a moment, to its end or until a moment, in place of anything playing;
        false when it cannot play. */
    bool playTake (const juce::File& take, double from, std::optional<double> until);

    /** Stops the take, to resume from where it stopped. */
    void pauseTake();

    /** Whether the take started here is playing now. */
    bool isPlayingTake() const;

    /** Whether the take was started here and has not been seen to end. */
    bool hasTakeStarted() const noexcept { return takeStarted; }

    /** Where the take plays from when it is resumed. */
    double resumePoint() const noexcept { return resumeAt; }
    void setResumePoint (double seconds) noexcept { resumeAt = seconds; }

    //==============================================================================
    /** Whether the melody's tone is ready to play. */
    bool hasMelodySound() const noexcept { return melodySound != nullptr; }

    /** Renders a melody's tone, in the settings' yardstick, for playMelody; false when the
        temporary folder has no room for it. */
    bool renderMelody (const melody::WrittenMelody& melody, const review::AnalysisSettings& settings);

    /** Plays the rendered tone from its start, in place of the take; false when it cannot play. */
    bool playMelody();

    void stopMelody();

    /** Whether the melody was started here and has not been seen to end. */
    bool hasMelodyStarted() const noexcept { return melodyStarted; }

    /** Whether the melody started here is playing now. */
    bool isPlayingMelody() const;

    /** Drops the rendered tone: another melody is to be heard. */
    void forgetMelody() { melodySound.reset(); }

    //==============================================================================
    /** Stops whatever was started here. */
    void stop();

    /** Whether anything started here has not been seen to end. */
    bool isActive() const noexcept { return takeStarted || melodyStarted; }

    /** Called while something plays: stops the take at the end of the note it plays and notices
        when what plays has ended (the take then resumes from where it ended). Where the take
        is, while it was started here. */
    std::optional<double> follow();

private:
    TakePlayback& output;
    double resumeAt = 0.0;
    std::optional<double> stopAt; // playing one note: where it ends
    bool takeStarted = false;
    bool melodyStarted = false;
    std::unique_ptr<juce::TemporaryFile> melodySound; // the melody's tone, while it may play

    JUCE_DECLARE_NON_COPYABLE (ReviewPlayback)
};
} // namespace corvane::app
