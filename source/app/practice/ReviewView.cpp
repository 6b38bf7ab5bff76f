#include "app/practice/ReviewView.h"

#include "app/practice/ReviewFormats.h"
#include "app/practice/ReviewTableStyle.h"
#include "melody/MelodyFile.h"
#include "presentation/Palette.h"
#include "review/NotesToPractise.h"
#include "review/TakeLayout.h"

namespace corvane::app
{
namespace
{
    constexpr int margin = 10, gap = 8, barHeight = 28, headingHeight = 18, rowHeight = tableRowHeight;
    constexpr int refreshIntervalMs = 30;

    void styleHeading (juce::Label& label, const juce::String& text)
    {
        CorvaneLookAndFeel::styleHeading (label, text);
    }
} // namespace

//==============================================================================
ReviewView::ReviewView (TakePlayback& playbackToUse, TakesCatalogue& catalogueToUse, SettingsFor settingsForFile)
    : catalogue (catalogueToUse)
    , settingsFor (std::move (settingsForFile))
    , reviewPlayback (playbackToUse)
    , open (juce::String (juce::CharPointer_UTF8 ("Open take\xe2\x80\xa6")))
    , openMelody (juce::String (juce::CharPointer_UTF8 ("Open melody\xe2\x80\xa6")))
    , notesModel (take, marked)
    , summaryModel (take)
    , takesModel (catalogueToUse)
    , melodyModel (take, judged)
{
    setLookAndFeel (&lookAndFeel);
    setTitle ("Review");
    setWantsKeyboardFocus (true);

    back.onClick = [this]
    {
        if (onBack)
            onBack();
    };
    play.onClick = [this] { playOrStop(); };
    open.onClick = [this]
    {
        if (onOpenTake)
            onOpenTake();
    };
    openMelody.onClick = [this]
    {
        if (onOpenMelody)
            onOpenMelody();
    };
    playMelody.onClick = [this] { playOrStopMelody(); };
    for (auto* button : { &back, &play, &open, &openMelody, &playMelody })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    playMelody.setVisible (false);

    titleLabel.setColour (juce::Label::textColourId, juce::Colour (palette::lightText));
    titleLabel.setFont (juce::Font (juce::FontOptions (15.0f)));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::toggleText));
    statusLabel.setJustificationType (juce::Justification::centredRight);
    wholeTakeLabel.setColour (juce::Label::textColourId, juce::Colour (palette::lightText));
    styleHeading (notesHeading, "Notes as played (marked: most need work)");
    styleHeading (summaryHeading, "Each pitch");
    styleHeading (takesHeading, "Takes, newest first");
    for (auto* label : { &titleLabel, &statusLabel, &wholeTakeLabel, &notesHeading, &summaryHeading, &takesHeading })
        addAndMakeVisible (label);

    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (palette::accent));
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (palette::surface));
    addChildComponent (progressBar);

    pictureView.onMomentClicked = [this] (double seconds) { playFrom (seconds); };
    addAndMakeVisible (pictureView);

    notesModel.onNoteClicked = [this] (int row) { playNote (row); };
    notesList.setModel (&notesModel);
    NotesTableModel::addColumnsTo (notesList);
    styleTable (notesList);
    notesList.setTitle ("Notes as played");
    addAndMakeVisible (notesList);

    summaryList.setModel (&summaryModel);
    SummaryTableModel::addColumnsTo (summaryList);
    styleTable (summaryList);
    summaryList.setTitle ("Each pitch");
    addAndMakeVisible (summaryList);

    melodyModel.onNoteClicked = [this] (int row) { playFromWrittenNote (row); };
    melodyList.setModel (&melodyModel);
    MelodyTableModel::addColumnsTo (melodyList);
    styleTable (melodyList);
    melodyList.setTitle ("Written notes");
    addChildComponent (melodyList);

    takesModel.onTakeClicked = [this] (const juce::File& file) { review (file); };
    takesBox.setModel (&takesModel);
    takesBox.setRowHeight (rowHeight);
    takesBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::surface));
    takesBox.setColour (juce::ListBox::outlineColourId, juce::Colour (palette::outline));
    takesBox.setOutlineThickness (1);
    takesBox.setWantsKeyboardFocus (false);
    takesBox.setTitle ("Takes");
    addAndMakeVisible (takesBox);

    catalogue.addChangeListener (this);
    reviewer.onReviewed = [this] (const juce::File& file, const review::TakeReviewOutcome& outcome)
    { reviewed (file, outcome); };
}

ReviewView::~ReviewView()
{
    catalogue.removeChangeListener (this);
    reviewer.cancel();
    stopTimer();
    notesList.setModel (nullptr);
    summaryList.setModel (nullptr);
    melodyList.setModel (nullptr);
    takesBox.setModel (nullptr);
    setLookAndFeel (nullptr);
}

void ReviewView::review (const juce::File& file)
{
    stopAll();
    takeFile = file;
    take.reset();
    marked.clear();
    reviewPlayback.setResumePoint (0.0);
    melodyFile = juce::File();
    writtenMelody.reset();
    judged.reset();
    pictureView.show (nullptr);
    notesList.updateContent();
    summaryList.updateContent();
    notesList.repaint();
    summaryList.repaint();
    titleLabel.setText (file.getFileName(), juce::dontSendNotification);
    wholeTakeLabel.setText ({}, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::toggleText));
    setStatus (juce::String (juce::CharPointer_UTF8 ("Reviewing\xe2\x80\xa6")), juce::dontSendNotification);
    progressShown = 0.0;
    progressBar.setVisible (true);
    resized();
    settingsReviewed = settingsFor (file);
    // The list's figures for this take come from this review, not from a second one beside it.
    catalogue.expectFromReview (file, settingsReviewed);
    reviewer.review (file, settingsReviewed.analysisSettings (review::FrequencySource::reviewTrack));
    selectCurrentTakeInList();
    refreshPlayState();
    startTimer (refreshIntervalMs);
}

void ReviewView::reviewed (const juce::File& file, const review::TakeReviewOutcome& outcome)
{
    progressBar.setVisible (false);
    if (! outcome.take.has_value())
    {
        catalogue.stopExpectingFromReview();
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::clippingMarker));
        setStatus (outcome.error, juce::dontSendNotification);
        refreshPlayState();
        return;
    }
    take = std::make_shared<const review::ReviewedTake> (*outcome.take);
    const auto& whole = take->wholeTake();
    catalogue.remember (file, settingsReviewed, take->seconds,
                        whole.frames > 0 ? std::optional<double> (whole.inTunePercent) : std::nullopt);
    showTake();

    // A melody chosen while the take was being reviewed, or the one kept with it.
    if (! writtenMelody && melodyKeptFor)
        if (const auto kept = melodyKeptFor (file))
            readMelody (*kept);
    if (writtenMelody)
    {
        judgeTake();
        showJudgement();
    }
}

void ReviewView::judgeAgainst (const juce::File& file)
{
    if (! readMelody (file))
        return;
    if (onMelodyChosen && takeFile != juce::File())
        onMelodyChosen (takeFile, file);
    if (take == nullptr)
        return; // judged once the review arrives
    judgeTake();
    showJudgement();
}

bool ReviewView::readMelody (const juce::File& file)
{
    auto read = melody::readMelodyFile (file.getFullPathName().toStdString());
    if (auto* why = std::get_if<std::string> (&read))
    {
        showError ("Cannot judge against the melody '" + file.getFileName() +
                   "': " + juce::String::fromUTF8 (why->c_str()));
        return false;
    }
    if (reviewPlayback.hasMelodyStarted())
        playOrStopMelody();
    melodyFile = file;
    writtenMelody = std::get<melody::WrittenMelody> (std::move (read));
    reviewPlayback.forgetMelody();
    refreshPlayState();
    return true;
}

void ReviewView::judgeTake()
{
    judged.reset();
    const auto sung = melody::sungNotesOf (take->track, take->settings);
    if (sung.empty())
    {
        showError ("No notes in the take to judge against the melody");
        return;
    }
    auto judgement = melody::judgeTake (*writtenMelody, sung, take->settings);
    if (judgement.matchedNothing())
    {
        showError ("The take matches none of the notes of the melody '" + melodyFile.getFileName() + "'");
        return;
    }
    judged = std::move (judgement);
}

void ReviewView::showJudgement()
{
    const auto against = judged.has_value();
    notesList.setVisible (! against);
    melodyList.setVisible (against);
    if (! against)
    {
        styleHeading (notesHeading, "Notes as played (marked: most need work)");
        pictureView.showWritten ({});
        return;
    }
    styleHeading (notesHeading, "Against the melody " + melodyFile.getFileName() + " (marked: wrong or missed)");
    pictureView.showWritten (melody::writtenBoxesOf (*judged, take->settings));
    melodyList.updateContent();
    melodyList.getHeader().resizeAllColumnsToFit (melodyList.getVisibleContentWidth());
    melodyList.repaint();

    const auto& j = *judged;
    wholeTakeLabel.setText (wholeTakeLabel.getText() + "; melody: " + juce::String (j.inTuneCount) + " of " +
                                juce::String (j.writtenCount) + " in tune, " + juce::String (j.missedCount) +
                                " missed, " + juce::String (j.wrongCount) + " wrong",
                            juce::dontSendNotification);
}

void ReviewView::setStatus (const juce::String& text, juce::NotificationType)
{
    // The title has the bar's room where there is no status to show.
    const auto hadText = statusLabel.getText().isNotEmpty();
    statusLabel.setText (text, juce::dontSendNotification);
    if (hadText != text.isNotEmpty())
        resized();
}

void ReviewView::showError (const juce::String& text)
{
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::clippingMarker));
    setStatus (text, juce::dontSendNotification);
    statusLabel.setTooltip (text);
}

void ReviewView::playFromWrittenNote (int row)
{
    if (! judged || row < 0 || row >= static_cast<int> (judged->notes.size()))
        return;
    const auto& note = judged->notes[static_cast<size_t> (row)];
    playFrom (note.sung ? note.sung->startSeconds : note.writtenStartSeconds);
}

void ReviewView::playOrStopMelody()
{
    if (reviewPlayback.hasMelodyStarted())
    {
        reviewPlayback.stopMelody();
        refreshPlayState();
        return;
    }
    if (! writtenMelody)
        return;
    if (! reviewPlayback.hasMelodySound() &&
        ! reviewPlayback.renderMelody (*writtenMelody, take != nullptr ? take->settings
                                                                       : settingsFor (takeFile).analysisSettings (
                                                                             review::FrequencySource::reviewTrack)))
    {
        showError ("Cannot sound the melody: no room for it in the temporary folder");
        return;
    }
    if (! reviewPlayback.playMelody())
        showError ("Cannot sound the melody: no audio output is running");
    refreshPlayState();
    startTimer (refreshIntervalMs);
}

void ReviewView::showTake()
{
    marked = review::notesNeedingWork (take->notes);
    titleLabel.setText (juce::String::fromUTF8 (
                            review::takePictureTitle (takeFile.getFileName().toStdString(), take->settings).c_str()),
                        juce::dontSendNotification);
    setStatus (take->findings.readingFailed ? "Reading the file failed part way: reviewed what was read"
               : take->findings.truncation  ? "The file ends early: reviewed what is there"
                                            : juce::String(),
               juce::dontSendNotification);

    const auto& whole = take->wholeTake();
    auto figures = "Whole take: " + lengthText (take->seconds) + ", " + juce::String (take->notes.size()) +
                   (take->notes.size() == 1 ? " note" : " notes");
    if (whole.frames > 0)
        figures += ", median " + juce::String (review::centsLabel (whole.medianCents)) + " cents, spread " +
                   juce::String (juce::roundToInt (whole.spreadCents)) + " cents, " +
                   percentText (whole.inTunePercent) + " in tune";
    else
        figures += ", no pitch heard";
    wholeTakeLabel.setText (figures, juce::dontSendNotification);

    pictureView.show (take);
    for (auto* table : { &notesList, &summaryList })
    {
        table->updateContent();
        // The rows may have brought a scroll bar, which narrows what the columns share.
        table->getHeader().resizeAllColumnsToFit (table->getVisibleContentWidth());
    }
    notesList.repaint();
    summaryList.repaint();
    refreshPlayState();
}

void ReviewView::stopAll()
{
    if (reviewer.isBusy())
        catalogue.stopExpectingFromReview();
    reviewer.cancel();
    progressBar.setVisible (false);
    reviewPlayback.stop();
    refreshPlayState();
}

void ReviewView::playOrStop()
{
    if (reviewPlayback.isPlayingTake())
    {
        reviewPlayback.pauseTake();
        refreshPlayState();
        return;
    }
    if (take == nullptr)
        return;
    const auto resumeAt = reviewPlayback.resumePoint();
    startPlaying (resumeAt < take->seconds - 0.05 ? resumeAt : 0.0, std::nullopt);
}

void ReviewView::playFrom (double seconds)
{
    if (take == nullptr)
        return;
    reviewPlayback.setResumePoint (std::clamp (seconds, 0.0, take->seconds));
    startPlaying (reviewPlayback.resumePoint(), std::nullopt);
}

void ReviewView::playNote (int index)
{
    if (take == nullptr || index < 0 || index >= static_cast<int> (take->notes.size()))
        return;
    const auto& note = take->notes[static_cast<size_t> (index)];
    startPlaying (take->track.clock.startOf (note.firstFrame), take->track.clock.startOf (note.endFrame));
}

void ReviewView::startPlaying (double from, std::optional<double> until)
{
    if (! reviewPlayback.playTake (takeFile, from, until))
    {
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::clippingMarker));
        setStatus ("Cannot play the take: no audio output is running", juce::dontSendNotification);
    }
    pictureView.setPlayhead (from);
    refreshPlayState();
    startTimer (refreshIntervalMs);
}

void ReviewView::refreshPlayState()
{
    play.setButtonText (reviewPlayback.isPlayingTake() ? "Stop" : "Play");
    play.setEnabled (take != nullptr);
    playMelody.setButtonText (reviewPlayback.isPlayingMelody() ? "Stop the melody" : "Play the melody");
    // Only a take judged against a melody has one to play; the bar's room is the title's else.
    if (playMelody.isVisible() != writtenMelody.has_value())
    {
        playMelody.setVisible (writtenMelody.has_value());
        resized();
    }
}

void ReviewView::timerCallback()
{
    if (reviewer.isBusy())
        progressShown = reviewer.progress();

    if (const auto position = reviewPlayback.follow())
        pictureView.setPlayhead (*position);
    refreshPlayState();
    if (! reviewer.isBusy() && ! reviewPlayback.isActive())
        stopTimer();
}

void ReviewView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    takesBox.updateContent();
    takesBox.repaint();
    selectCurrentTakeInList();
}

void ReviewView::selectCurrentTakeInList()
{
    const auto& takes = catalogue.takes();
    for (size_t i = 0; i < takes.size(); ++i)
        if (takes[i].file == takeFile)
        {
            takesBox.selectRow (static_cast<int> (i), true, true);
            return;
        }
    takesBox.deselectAllRows();
}

bool ReviewView::isSettled() const
{
    return ! reviewer.isBusy() && ! catalogue.isWorking();
}

juce::StringArray ReviewView::noteRowTexts (int row) const
{
    juce::StringArray texts;
    if (take == nullptr || row < 0 || row >= static_cast<int> (take->notes.size()))
        return texts;
    for (int column = NotesTableModel::time; column <= NotesTableModel::inTune; ++column)
        texts.add (notesModel.text (row, column));
    return texts;
}

juce::StringArray ReviewView::melodyRowTexts (int row) const
{
    juce::StringArray texts;
    if (! judged || take == nullptr || row < 0 || row >= static_cast<int> (judged->notes.size()))
        return texts;
    for (int column = MelodyTableModel::time; column <= MelodyTableModel::verdict; ++column)
        texts.add (melodyModel.text (row, column));
    return texts;
}

juce::String ReviewView::takeRowText (int row) const
{
    if (row < 0 || row >= static_cast<int> (catalogue.takes().size()))
        return {};
    return takesModel.text (row);
}

bool ReviewView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        playOrStop();
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        if (onBack)
            onBack();
        return true;
    }
    return false;
}

void ReviewView::visibilityChanged()
{
    if (! isVisible())
        stopAll();
}

void ReviewView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
}

void ReviewView::resized()
{
    auto area = getLocalBounds().reduced (margin);

    auto bar = area.removeFromTop (barHeight);
    back.setBounds (bar.removeFromLeft (96));
    bar.removeFromLeft (6);
    play.setBounds (bar.removeFromLeft (70));
    bar.removeFromLeft (6);
    open.setBounds (bar.removeFromLeft (104));
    bar.removeFromLeft (6);
    openMelody.setBounds (bar.removeFromLeft (116));
    bar.removeFromLeft (6);
    if (playMelody.isVisible())
    {
        playMelody.setBounds (bar.removeFromLeft (124));
        bar.removeFromLeft (6);
    }
    bar.removeFromLeft (4);
    const auto statusShown = statusLabel.getText().isNotEmpty() || progressBar.isVisible();
    auto status = bar.removeFromRight (statusShown ? std::min (260, bar.getWidth() / 2) : 0);
    statusLabel.setBounds (status);
    progressBar.setBounds (status.reduced (0, 4));
    titleLabel.setBounds (bar);

    area.removeFromTop (gap);
    const auto rest = area.getHeight() - 2 * gap - rowHeight - headingHeight;
    const auto pictureHeight = std::clamp (rest * 52 / 100, 120, 560 + 10);
    pictureView.setBounds (area.removeFromTop (pictureHeight));
    area.removeFromTop (gap);
    wholeTakeLabel.setBounds (area.removeFromTop (rowHeight));
    area.removeFromTop (gap / 2);

    const auto width = area.getWidth();
    auto notesColumn = area.removeFromLeft (width * 40 / 100);
    area.removeFromLeft (gap);
    auto summaryColumn = area.removeFromLeft (width * 31 / 100);
    area.removeFromLeft (gap);
    auto takesColumn = area;

    notesHeading.setBounds (notesColumn.removeFromTop (headingHeight));
    notesList.setBounds (notesColumn);
    melodyList.setBounds (notesColumn);
    summaryHeading.setBounds (summaryColumn.removeFromTop (headingHeight));
    summaryList.setBounds (summaryColumn);
    takesHeading.setBounds (takesColumn.removeFromTop (headingHeight));
    takesBox.setBounds (takesColumn);
}
} // namespace corvane::app
