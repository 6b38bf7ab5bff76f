#pragma once

#include "CorvaneLookAndFeel.h"
#include "app/practice/MelodyTableModel.h"
#include "app/practice/NotesTableModel.h"
#include "app/practice/ReviewPlayback.h"
#include "app/practice/SummaryTableModel.h"
#include "app/practice/TakePictureView.h"
#include "app/practice/TakePlayback.h"
#include "app/practice/TakeReviewer.h"
#include "app/practice/TakesCatalogue.h"
#include "app/practice/TakesListModel.h"
#include "melody/MelodyVerdicts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::app
{
/** The review of a take in the app's window: the take's picture with a playhead, the notes as
    played (those that most need work marked), the summary per pitch, the whole take's figures,
    and the list of takes; Play and Stop, a way back to the live view and a way to open another
    file. The review runs on a thread of its own (TakeReviewer) with its progress shown.

    Clicking a note plays it, clicking the picture plays from there, choosing a take in the list
    reviews it. Space plays and stops; Escape goes back.

    Judged against a written melody, the notes as played give way to the written notes, each
    with its verdict (a click plays the take from that note), and the melody can be heard in a
    soft tone at the take's yardstick. [message thread] */
class ReviewView final : public juce::Component, private juce::Timer, private juce::ChangeListener
{
public:
    using SettingsFor = TakesCatalogue::SettingsFor;

    /** playback and catalogue are not owned and must outlive the view; settingsFor says which
        settings a file is reviewed with. */
    ReviewView (TakePlayback& playback, TakesCatalogue& catalogue, SettingsFor settingsFor);
    ~ReviewView() override;

    /** Reviews a file: its analysis starts at once, in the background, with its progress
        shown; a review under way is dropped and playback stops. */
    void review (const juce::File& take);

    /** The file reviewed (or being reviewed); none before the first. */
    const juce::File& currentTake() const noexcept { return takeFile; }

    /** The take as reviewed, once its review is done. */
    std::shared_ptr<const review::ReviewedTake> reviewed() const noexcept { return take; }

    bool isReviewing() const noexcept { return reviewer.isBusy(); }

    /** Plays the take from where it was last stopped or clicked, or stops it. */
    void playOrStop();

    /** Plays the take from a moment, to its end. */
    void playFrom (double seconds);

    /** Plays one note of the notes as played, from its start to its end. */
    void playNote (int index);

    /** Stops playing, and any review under way; called when the view is left. */
    void stopAll();

    /** Judges the take (the one reviewed, or being reviewed) against the melody of a Standard
        MIDI File, and asks for the choice to be kept with the take. A file that holds no melody
        leaves the review as it is and says why. */
    void judgeAgainst (const juce::File& melodyFile);

    /** The judgement against the melody, once there is a take and a melody. */
    const melody::Judgement* judgement() const noexcept { return judged ? &*judged : nullptr; }

    /** Sounds the melody (from its start, in the take's yardstick, to the output only), or
        stops it. */
    void playOrStopMelody();
    bool isPlayingMelody() const noexcept { return reviewPlayback.hasMelodyStarted(); }

    /** Back to the live view (the button, Escape). */
    std::function<void()> onBack;
    /** The "Open take…" button. */
    std::function<void()> onOpenTake;
    /** The "Open melody…" button. */
    std::function<void()> onOpenMelody;
    /** A melody chosen for a take, to be kept with it. */
    std::function<void (const juce::File& take, const juce::File& melody)> onMelodyChosen;
    /** The melody kept with a take, if any: judged against as soon as the take is reviewed. */
    std::function<std::optional<juce::File> (const juce::File& take)> melodyKeptFor;

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    // What the view shows, for tests and the screenshot.
    std::vector<size_t> markedNotes() const { return marked; }
    juce::String statusText() const { return statusLabel.getText(); }
    juce::String wholeTakeText() const { return wholeTakeLabel.getText(); }
    juce::TableListBox& notesTable() noexcept { return notesList; }
    juce::TableListBox& summaryTable() noexcept { return summaryList; }
    juce::ListBox& takesList() noexcept { return takesBox; }
    TakePictureView& picture() noexcept { return pictureView; }
    juce::Button& playButton() noexcept { return play; }
    juce::Button& playMelodyButton() noexcept { return playMelody; }
    juce::TableListBox& melodyTable() noexcept { return melodyList; }
    /** The texts of a row of the melody table, column by column (Time, Written, Sung, Cents,
        Timing, Verdict). */
    juce::StringArray melodyRowTexts (int row) const;
    juce::Button& backButton() noexcept { return back; }
    /** The texts of a row of the notes table, column by column (Time, Note, Degree, Median,
        Spread, In tune). */
    juce::StringArray noteRowTexts (int row) const;
    /** The text of a row of the takes list. */
    juce::String takeRowText (int row) const;

    /** Whether the view shows everything it will: the review done and the takes list filled in. */
    bool isSettled() const;

private:
    TakesCatalogue& catalogue;
    SettingsFor settingsFor;
    CorvaneLookAndFeel lookAndFeel;

    juce::File takeFile;
    review::TakeSettings settingsReviewed; // the settings of the take under review, or shown
    std::shared_ptr<const review::ReviewedTake> take;
    std::vector<size_t> marked;
    ReviewPlayback reviewPlayback;

    juce::TextButton back { "Live view" };
    juce::TextButton play { "Play" };
    juce::TextButton open, openMelody;
    juce::TextButton playMelody { "Play the melody" };
    juce::Label titleLabel, statusLabel, wholeTakeLabel;
    juce::Label notesHeading, summaryHeading, takesHeading;
    double progressShown = 0.0;
    juce::ProgressBar progressBar { progressShown };
    TakePictureView pictureView;
    NotesTableModel notesModel;
    SummaryTableModel summaryModel;
    TakesListModel takesModel;
    MelodyTableModel melodyModel;
    juce::TableListBox notesList, summaryList, melodyList;
    juce::ListBox takesBox;
    TakeReviewer reviewer;

    juce::File melodyFile;
    std::optional<melody::WrittenMelody> writtenMelody;
    std::optional<melody::Judgement> judged;

    void reviewed (const juce::File& file, const review::TakeReviewOutcome& outcome);
    void showTake();
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void startPlaying (double from, std::optional<double> until);
    void refreshPlayState();
    void selectCurrentTakeInList();
    bool readMelody (const juce::File& file);
    void judgeTake();
    void showJudgement();
    void showError (const juce::String& text);
    void setStatus (const juce::String& text, juce::NotificationType);
    void playFromWrittenNote (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReviewView)
};
} // namespace corvane::app
