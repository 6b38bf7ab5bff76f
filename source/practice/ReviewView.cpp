#include "practice/ReviewView.h"

#include "analysis/FrameMeasurements.h"
#include "presentation/Palette.h"
#include "review/NotesToPractise.h"
#include "review/TakeLayout.h"
#include "theory/NoteNaming.h"
#include "theory/Scales.h"

#include <cmath>

namespace corvane::app
{
namespace
{
    constexpr int margin = 10, gap = 8, barHeight = 28, headingHeight = 18, rowHeight = 20;
    constexpr float tableFontHeight = 13.0f;
    constexpr int refreshIntervalMs = 30;

    /** A moment as minutes, seconds and tenths: "1:02.3". */
    juce::String clockText (double seconds)
    {
        const auto tenths = static_cast<long long> (std::floor (std::max (0.0, seconds) * 10.0 + 1e-6));
        return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "." +
               juce::String (tenths % 10);
    }

    /** A length as minutes and seconds: "0:42". */
    juce::String lengthText (double seconds)
    {
        const auto whole = static_cast<long long> (std::lround (std::max (0.0, seconds)));
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    juce::String percentText (double percent)
    {
        return juce::String (juce::roundToInt (percent)) + "%";
    }

    /** A note's name as the settings name it: written for a transposing instrument, spelled
        for the key where asked, as the review's CSV and picture name it. */
    juce::String nameOf (int midiNote, int semitonesAboveRoot, const review::AnalysisSettings& settings)
    {
        return juce::String::fromUTF8 (
            writtenNoteName (midiNote, settings.naming, midiNote - semitonesAboveRoot, settings.scale).c_str());
    }

    void styleHeading (juce::Label& label, const juce::String& text)
    {
        CorvaneLookAndFeel::styleHeading (label, text);
    }

    void paintCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Colour colour,
                        juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (juce::Font (juce::FontOptions (tableFontHeight)));
        g.drawText (text, 4, 0, width - 8, height, justification, true);
    }

    void styleTable (juce::TableListBox& table)
    {
        table.setRowHeight (rowHeight);
        table.setHeaderHeight (rowHeight);
        table.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::surface));
        table.setColour (juce::ListBox::outlineColourId, juce::Colour (palette::outline));
        table.setOutlineThickness (1);
        table.setWantsKeyboardFocus (false);
        table.getHeader().setStretchToFitActive (true);
        table.getHeader().setColour (juce::TableHeaderComponent::backgroundColourId,
                                     juce::Colour (palette::background));
        table.getHeader().setColour (juce::TableHeaderComponent::textColourId, juce::Colour (palette::mutedText));
        table.getHeader().setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (palette::outline));
    }
} // namespace

//==============================================================================
/** The notes as played: a row per note, those that most need work on a reddish ground with a
    mark; a click plays the note. */
class ReviewView::NotesModel final : public juce::TableListBoxModel
{
public:
    enum Column
    {
        time = 1,
        note,
        degree,
        median,
        spread,
        inTune
    };

    explicit NotesModel (ReviewView& ownerToUse)
        : owner (ownerToUse)
    {
    }

    int getNumRows() override { return owner.take != nullptr ? static_cast<int> (owner.take->notes.size()) : 0; }

    bool isMarked (int row) const
    {
        return std::find (owner.marked.begin(), owner.marked.end(), static_cast<size_t> (row)) != owner.marked.end();
    }

    juce::String text (int row, int column) const
    {
        const auto& take = *owner.take;
        const auto& event = take.notes[static_cast<size_t> (row)];
        const auto& figures = event.figures;
        switch (column)
        {
            case time:
                return clockText (take.track.clock.startOf (event.firstFrame));
            case note:
                return nameOf (event.midiNote, event.semitonesAboveRoot, take.settings);
            case degree:
                return scaleDegreeLabel (take.settings.scale, event.semitonesAboveRoot);
            case median:
                return figures.frames > 0 ? juce::String (review::centsLabel (figures.medianCents)) : juce::String();
            case spread:
                return figures.frames > 0 ? juce::String (juce::roundToInt (figures.spreadCents)) : juce::String();
            case inTune:
                return figures.frames > 0 ? percentText (figures.inTunePercent) : juce::String();
            default:
                return {};
        }
    }

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        if (isMarked (row))
            g.fillAll (juce::Colour (palette::clippingMarker).withAlpha (0.22f));
        if (selected)
            g.fillAll (juce::Colour (palette::accentOn));
        juce::ignoreUnused (width, height);
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        const auto colour = juce::Colour (isMarked (row) ? palette::lightText : palette::toggleText);
        if (column == time && isMarked (row))
        {
            g.setColour (juce::Colour (palette::clippingMarker));
            g.fillEllipse (4.0f, static_cast<float> (height) / 2.0f - 4.0f, 8.0f, 8.0f);
            g.setColour (colour);
            g.setFont (juce::Font (juce::FontOptions (tableFontHeight)));
            g.drawText (text (row, column), 16, 0, width - 20, height, juce::Justification::centredLeft, true);
            return;
        }
        paintCellText (g, text (row, column), width, height, colour,
                       column == time || column == note || column == degree ? juce::Justification::centredLeft
                                                                            : juce::Justification::centredRight);
    }

    void cellClicked (int row, int, const juce::MouseEvent&) override { owner.playNote (row); }

private:
    ReviewView& owner;
};

//==============================================================================
/** The summary per pitch: how each note of the scale was sung over the whole take. */
class ReviewView::SummaryModel final : public juce::TableListBoxModel
{
public:
    enum Column
    {
        note = 1,
        degree,
        seconds,
        median,
        spread,
        inTune
    };

    explicit SummaryModel (ReviewView& ownerToUse)
        : owner (ownerToUse)
    {
    }

    int getNumRows() override
    {
        // The whole take's figures (the last entry) have a line of their own.
        return owner.take != nullptr ? static_cast<int> (owner.take->summary.size()) - 1 : 0;
    }

    juce::String text (int row, int column) const
    {
        const auto& take = *owner.take;
        const auto& figures = take.summary[static_cast<size_t> (row)];
        switch (column)
        {
            case note:
                return nameOf (*figures.midiNote, figures.semitonesAboveRoot, take.settings);
            case degree:
                return scaleDegreeLabel (take.settings.scale, figures.semitonesAboveRoot);
            case seconds:
            {
                // Seconds with a tenth, and from a minute on minutes and seconds: "2.5 s", "12:30".
                const auto sung = take.track.clock.secondsOf (figures.frames);
                return sung < 60.0 ? juce::String (sung, 1) + " s" : lengthText (sung);
            }
            case median:
                return review::centsLabel (figures.medianCents);
            case spread:
                return juce::String (juce::roundToInt (figures.spreadCents));
            case inTune:
                return percentText (figures.inTunePercent);
            default:
                return {};
        }
    }

    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        paintCellText (g, text (row, column), width, height, juce::Colour (palette::toggleText),
                       column == note || column == degree ? juce::Justification::centredLeft
                                                          : juce::Justification::centredRight);
    }

private:
    ReviewView& owner;
};

//==============================================================================
/** The takes in the folder, newest first: when, how long, how much in tune. */
class ReviewView::TakesModel final : public juce::ListBoxModel
{
public:
    explicit TakesModel (ReviewView& ownerToUse)
        : owner (ownerToUse)
    {
    }

    int getNumRows() override { return static_cast<int> (owner.catalogue.takes().size()); }

    juce::String text (int row) const
    {
        const auto& listing = owner.catalogue.takes()[static_cast<size_t> (row)];
        auto line = listing.modified.formatted ("%d %b %Y %H:%M");
        if (listing.unreadable)
            return line + "   unreadable";
        line += "   " + (listing.seconds.has_value() ? lengthText (*listing.seconds) : juce::String ("..."));
        if (listing.seconds.has_value())
            line += "   " + (listing.inTunePercent.has_value() ? percentText (*listing.inTunePercent) + " in tune"
                                                               : juce::String ("no notes"));
        return line;
    }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        if (selected)
            g.fillAll (juce::Colour (palette::accentOn));
        paintCellText (g, text (row), width, height, juce::Colour (selected ? palette::lightText : palette::toggleText),
                       juce::Justification::centredLeft);
    }

    void listBoxItemClicked (int row, const juce::MouseEvent&) override
    {
        if (row >= 0 && row < getNumRows())
            owner.review (owner.catalogue.takes()[static_cast<size_t> (row)].file);
    }

    juce::String getNameForRow (int row) override { return text (row); }

private:
    ReviewView& owner;
};

//==============================================================================
ReviewView::ReviewView (TakePlayback& playbackToUse, TakesCatalogue& catalogueToUse, SettingsFor settingsForFile)
    : playback (playbackToUse)
    , catalogue (catalogueToUse)
    , settingsFor (std::move (settingsForFile))
    , open (juce::String (juce::CharPointer_UTF8 ("Open take\xe2\x80\xa6")))
    , notesModel (std::make_unique<NotesModel> (*this))
    , summaryModel (std::make_unique<SummaryModel> (*this))
    , takesModel (std::make_unique<TakesModel> (*this))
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
    for (auto* button : { &back, &play, &open })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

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

    notesList.setModel (notesModel.get());
    auto& notesHeader = notesList.getHeader();
    // Columns share the table's width (stretched to fit), and are never sorted.
    const auto fixed = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    notesHeader.addColumn ("Time", NotesModel::time, 70, 40, -1, fixed);
    notesHeader.addColumn ("Note", NotesModel::note, 50, 30, -1, fixed);
    notesHeader.addColumn ("Degree", NotesModel::degree, 56, 30, -1, fixed);
    notesHeader.addColumn ("Median", NotesModel::median, 56, 30, -1, fixed);
    notesHeader.addColumn ("Spread", NotesModel::spread, 56, 30, -1, fixed);
    notesHeader.addColumn ("In tune", NotesModel::inTune, 60, 30, -1, fixed);
    styleTable (notesList);
    notesList.setTitle ("Notes as played");
    addAndMakeVisible (notesList);

    summaryList.setModel (summaryModel.get());
    auto& summaryHeader = summaryList.getHeader();
    summaryHeader.addColumn ("Note", SummaryModel::note, 44, 30, -1, fixed);
    summaryHeader.addColumn ("Degree", SummaryModel::degree, 50, 30, -1, fixed);
    summaryHeader.addColumn ("Time", SummaryModel::seconds, 54, 30, -1, fixed);
    summaryHeader.addColumn ("Median", SummaryModel::median, 52, 30, -1, fixed);
    summaryHeader.addColumn ("Spread", SummaryModel::spread, 50, 30, -1, fixed);
    summaryHeader.addColumn ("In tune", SummaryModel::inTune, 54, 30, -1, fixed);
    styleTable (summaryList);
    summaryList.setTitle ("Each pitch");
    addAndMakeVisible (summaryList);

    takesBox.setModel (takesModel.get());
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
    takesBox.setModel (nullptr);
    setLookAndFeel (nullptr);
}

void ReviewView::review (const juce::File& file)
{
    stopAll();
    takeFile = file;
    take.reset();
    marked.clear();
    resumeAt = 0.0;
    pictureView.show (nullptr);
    notesList.updateContent();
    summaryList.updateContent();
    notesList.repaint();
    summaryList.repaint();
    titleLabel.setText (file.getFileName(), juce::dontSendNotification);
    wholeTakeLabel.setText ({}, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::toggleText));
    statusLabel.setText (juce::String (juce::CharPointer_UTF8 ("Reviewing\xe2\x80\xa6")), juce::dontSendNotification);
    progressShown = 0.0;
    progressBar.setVisible (true);
    reviewer.review (file, settingsFor (file));
    selectCurrentTakeInList();
    refreshPlayState();
    startTimer (refreshIntervalMs);
}

void ReviewView::reviewed (const juce::File& file, const review::TakeReviewOutcome& outcome)
{
    progressBar.setVisible (false);
    if (! outcome.take.has_value())
    {
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::clippingMarker));
        statusLabel.setText (outcome.error, juce::dontSendNotification);
        refreshPlayState();
        return;
    }
    take = std::make_shared<const review::ReviewedTake> (*outcome.take);
    const auto& whole = take->wholeTake();
    catalogue.remember (file, take->settings, take->seconds,
                        whole.frames > 0 ? std::optional<double> (whole.inTunePercent) : std::nullopt);
    showTake();
}

void ReviewView::showTake()
{
    marked = review::notesNeedingWork (take->notes);
    titleLabel.setText (juce::String::fromUTF8 (
                            review::takePictureTitle (takeFile.getFileName().toStdString(), take->settings).c_str()),
                        juce::dontSendNotification);
    statusLabel.setText (take->truncated ? "The file ends early: reviewed what is there" : juce::String(),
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
    reviewer.cancel();
    progressBar.setVisible (false);
    if (playingHere)
        playback.stop();
    playingHere = false;
    stopAt.reset();
    refreshPlayState();
}

void ReviewView::playOrStop()
{
    if (playingHere && playback.isPlaying())
    {
        playback.stop();
        resumeAt = playback.position();
        playingHere = false;
        stopAt.reset();
        refreshPlayState();
        return;
    }
    if (take == nullptr)
        return;
    startPlaying (resumeAt < take->seconds - 0.05 ? resumeAt : 0.0, std::nullopt);
}

void ReviewView::playFrom (double seconds)
{
    if (take == nullptr)
        return;
    resumeAt = std::clamp (seconds, 0.0, take->seconds);
    startPlaying (resumeAt, std::nullopt);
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
    playingHere = playback.play (takeFile, from);
    stopAt = playingHere ? until : std::nullopt;
    if (! playingHere)
    {
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (palette::clippingMarker));
        statusLabel.setText ("Cannot play the take: no audio output is running", juce::dontSendNotification);
    }
    pictureView.setPlayhead (from);
    refreshPlayState();
    startTimer (refreshIntervalMs);
}

void ReviewView::refreshPlayState()
{
    const auto playing = playingHere && playback.isPlaying();
    play.setButtonText (playing ? "Stop" : "Play");
    play.setEnabled (take != nullptr);
}

void ReviewView::timerCallback()
{
    if (reviewer.isBusy())
        progressShown = reviewer.progress();

    if (playingHere)
    {
        const auto position = playback.position();
        pictureView.setPlayhead (position);
        if (stopAt.has_value() && position >= *stopAt)
        {
            playback.stop();
            stopAt.reset();
        }
        if (! playback.isPlaying())
        {
            playingHere = false;
            resumeAt = position;
        }
    }
    refreshPlayState();
    if (! reviewer.isBusy() && ! playingHere)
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
    for (int column = NotesModel::time; column <= NotesModel::inTune; ++column)
        texts.add (notesModel->text (row, column));
    return texts;
}

juce::String ReviewView::takeRowText (int row) const
{
    if (row < 0 || row >= static_cast<int> (catalogue.takes().size()))
        return {};
    return takesModel->text (row);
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
    bar.removeFromLeft (10);
    auto status = bar.removeFromRight (std::min (260, bar.getWidth() / 2));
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
    summaryHeading.setBounds (summaryColumn.removeFromTop (headingHeight));
    summaryList.setBounds (summaryColumn);
    takesHeading.setBounds (takesColumn.removeFromTop (headingHeight));
    takesBox.setBounds (takesColumn);
}
} // namespace corvane::app
