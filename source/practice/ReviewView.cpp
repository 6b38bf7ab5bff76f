#include "practice/ReviewView.h"

#include "analysis/FrameMeasurements.h"
#include "melody/MelodyFile.h"
#include "melody/MelodyTone.h"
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
    // How often the timer ticks. It also bounds how precisely a single note ends, since stopAt is
    // compared with the position once per tick.
    constexpr int refreshIntervalMs = 30;

    /** A moment as minutes, seconds and tenths: "1:02.3". */
    juce::String clockText (double seconds)
    {
        // Works in whole tenths so that the parts cannot disagree: 62.3 s gives 623 tenths, hence
        // 623 / 600 = 1, 62 % 60 = 2 and 623 % 10 = 3. The small addition keeps a product that
        // lands a hair under a whole tenth from being floored to the tenth before; negative times
        // count as zero.
        const auto tenths = static_cast<long long> (std::floor (std::max (0.0, seconds) * 10.0 + 1e-6));
        return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "." +
               juce::String (tenths % 10);
    }

    /** A length as minutes and seconds: "0:42". */
    juce::String lengthText (double seconds)
    {
        // Rounds before splitting, so 59.6 s becomes 60 and reads "1:00", not "0:60".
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
        // The third argument is the root below this note: note 64 at 4 semitones above the root
        // gives 60. It lets the spelling follow the key.
        return juce::String::fromUTF8 (
            writtenNoteName (midiNote, settings.naming, midiNote - semitonesAboveRoot, settings.scale).c_str());
    }

    void styleHeading (juce::Label& label, const juce::String& text)
    {
        CorvaneLookAndFeel::styleHeading (label, text);
    }

    // Draws text in a cell with 4 pixels free on either side, shortened with an ellipsis where it
    // does not fit. The tables and the takes list share it so that their text lines up.
    void paintCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Colour colour,
                        juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (juce::Font (juce::FontOptions (tableFontHeight)));
        g.drawText (text, 4, 0, width - 8, height, justification, true);
    }

    /** A table's columns, left to right: its heading, its id, its width at first and its
        least. They share the table's width (stretched to fit) and are never sorted. */
    struct TableColumn
    {
        const char* heading;
        int id;
        int width;
        int leastWidth = 30;
    };

    void addColumns (juce::TableListBox& table, std::initializer_list<TableColumn> columns)
    {
        constexpr auto flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
        for (const auto& column : columns)
            table.getHeader().addColumn (column.heading, column.id, column.width, column.leastWidth, -1, flags);
    }

    void styleTable (juce::TableListBox& table)
    {
        table.setRowHeight (rowHeight);
        table.setHeaderHeight (rowHeight);
        table.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::surface));
        table.setColour (juce::ListBox::outlineColourId, juce::Colour (palette::outline));
        table.setOutlineThickness (1);
        // The table leaves keyboard focus alone, so Space and Escape still reach
        // ReviewView::keyPressed after a click on a row.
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
    // Column ids, from 1 because the table header does not accept 0 as an id. noteRowTexts() steps
    // from time to inTune, so the values must stay consecutive and in the order shown.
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

    // Without a take there are no rows. The count follows owner.take at once, but the table
    // notices a change when updateContent() is called.
    int getNumRows() override { return owner.take != nullptr ? static_cast<int> (owner.take->notes.size()) : 0; }

    // marked holds indices into take->notes, which are also the row numbers because the table is
    // not sorted.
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
        // The tint goes down first and the selection colour over it, so a selected row looks
        // selected even when it is marked.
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
        // The mark is a dot 8 pixels across, from x = 4 to 12 and centred in the row's height. The
        // time therefore starts at 16, and its width is cut by 20 to keep 4 pixels free on the
        // right.
        if (column == time && isMarked (row))
        {
            g.setColour (juce::Colour (palette::clippingMarker));
            g.fillEllipse (4.0f, static_cast<float> (height) / 2.0f - 4.0f, 8.0f, 8.0f);
            g.setColour (colour);
            g.setFont (juce::Font (juce::FontOptions (tableFontHeight)));
            g.drawText (text (row, column), 16, 0, width - 20, height, juce::Justification::centredLeft, true);
            return;
        }
        // Times and names line up on the left, figures on the right so that their digits can be
        // compared down the column.
        paintCellText (g, text (row, column), width, height, colour,
                       column == time || column == note || column == degree ? juce::Justification::centredLeft
                                                                            : juce::Justification::centredRight);
    }

    // The row goes on unchecked because playNote() ignores an index outside the notes.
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

    // Rows here are not marked and a click does nothing, so no background is drawn, not even for a
    // selected row.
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

    // Builds a line from what the catalogue knows so far: a file that cannot be read says so, one
    // whose length is not known yet shows "...", and one with a length but no in-tune figure says
    // "no notes". A complete entry ends like "0:42   87% in tune".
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

    // Called for clicks but not for selectRow(), so selecting the current take from code does not
    // start another review.
    void listBoxItemClicked (int row, const juce::MouseEvent&) override
    {
        if (row >= 0 && row < getNumRows())
            owner.review (owner.catalogue.takes()[static_cast<size_t> (row)].file);
    }

    // Gives screen readers the same line that is drawn.
    juce::String getNameForRow (int row) override { return text (row); }

private:
    ReviewView& owner;
};

//==============================================================================
/** The written notes of a melody the take is judged against: a row per written note (and per
    note sung where none was written) with its verdict, those sung wrong or missed on a reddish
    ground; a click plays the take from that note. */
class ReviewView::MelodyModel final : public juce::TableListBoxModel
{
public:
    enum Column
    {
        time = 1,
        written,
        sung,
        cents,
        timing,
        verdict
    };

    explicit MelodyModel (ReviewView& ownerToUse)
        : owner (ownerToUse)
    {
    }

    int getNumRows() override { return owner.judged ? static_cast<int> (owner.judged->notes.size()) : 0; }

    const melody::JudgedNote& rowAt (int row) const { return owner.judged->notes[static_cast<size_t> (row)]; }

    static juce::String verdictText (melody::Verdict verdict)
    {
        switch (verdict)
        {
            case melody::Verdict::inTune:
                return "in tune";
            case melody::Verdict::sharp:
                return "sharp";
            case melody::Verdict::flat:
                return "flat";
            case melody::Verdict::wrongNote:
                return "wrong note";
            case melody::Verdict::missed:
                return "missed";
            case melody::Verdict::extra:
                return "extra";
        }
        return {};
    }

    static bool needsWork (melody::Verdict verdict)
    {
        return verdict == melody::Verdict::wrongNote || verdict == melody::Verdict::missed;
    }

    juce::String text (int row, int column) const
    {
        const auto& note = rowAt (row);
        const auto& settings = owner.take->settings;
        const auto name = [&settings] (int midi) {
            return juce::String::fromUTF8 (
                writtenNoteName (midi, settings.naming, settings.rootNote, settings.scale).c_str());
        };
        switch (column)
        {
            case time:
                return clockText (note.sung ? note.sung->startSeconds : note.writtenStartSeconds);
            case written:
                return note.written ? name (note.written->midiNote) : juce::String();
            case sung:
                return note.sung ? name (note.sung->midiNote) : juce::String();
            case cents:
                return note.sung ? juce::String (review::centsLabel (note.cents)) : juce::String();
            case timing:
                return note.sung && note.written ? juce::String (review::centsLabel (note.timingMs)) + " ms"
                                                 : juce::String();
            case verdict:
                return verdictText (note.verdict);
            default:
                return {};
        }
    }

    void paintRowBackground (juce::Graphics& g, int row, int, int, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        if (needsWork (rowAt (row).verdict))
            g.fillAll (juce::Colour (palette::clippingMarker).withAlpha (0.22f));
        if (selected)
            g.fillAll (juce::Colour (palette::accentOn));
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        const auto& note = rowAt (row);
        auto colour = juce::Colour (needsWork (note.verdict) ? palette::lightText : palette::toggleText);
        if (column == verdict && note.verdict == melody::Verdict::inTune)
            colour = juce::Colour (palette::inTune);
        paintCellText (g, text (row, column), width, height, colour,
                       column == cents || column == timing ? juce::Justification::centredRight
                                                           : juce::Justification::centredLeft);
    }

    void cellClicked (int row, int, const juce::MouseEvent&) override { owner.playFromWrittenNote (row); }

private:
    ReviewView& owner;
};

//==============================================================================
ReviewView::ReviewView (TakePlayback& playbackToUse, TakesCatalogue& catalogueToUse, SettingsFor settingsForFile)
    : playback (playbackToUse)
    , catalogue (catalogueToUse)
    , settingsFor (std::move (settingsForFile))
    , open (juce::String (juce::CharPointer_UTF8 ("Open take\xe2\x80\xa6")))
    , openMelody (juce::String (juce::CharPointer_UTF8 ("Open melody\xe2\x80\xa6")))
    , notesModel (std::make_unique<NotesModel> (*this))
    , summaryModel (std::make_unique<SummaryModel> (*this))
    , takesModel (std::make_unique<TakesModel> (*this))
    , melodyModel (std::make_unique<MelodyModel> (*this))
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

    notesList.setModel (notesModel.get());
    addColumns (notesList, { { "Time", NotesModel::time, 70, 40 },
                             { "Note", NotesModel::note, 50 },
                             { "Degree", NotesModel::degree, 56 },
                             { "Median", NotesModel::median, 56 },
                             { "Spread", NotesModel::spread, 56 },
                             { "In tune", NotesModel::inTune, 60 } });
    styleTable (notesList);
    notesList.setTitle ("Notes as played");
    addAndMakeVisible (notesList);

    summaryList.setModel (summaryModel.get());
    addColumns (summaryList, { { "Note", SummaryModel::note, 44 },
                               { "Degree", SummaryModel::degree, 50 },
                               { "Time", SummaryModel::seconds, 54 },
                               { "Median", SummaryModel::median, 52 },
                               { "Spread", SummaryModel::spread, 50 },
                               { "In tune", SummaryModel::inTune, 54 } });
    styleTable (summaryList);
    summaryList.setTitle ("Each pitch");
    addAndMakeVisible (summaryList);

    melodyList.setModel (melodyModel.get());
    addColumns (melodyList, { { "Time", MelodyModel::time, 60, 40 },
                              { "Written", MelodyModel::written, 56 },
                              { "Sung", MelodyModel::sung, 50 },
                              { "Cents", MelodyModel::cents, 50 },
                              { "Timing", MelodyModel::timing, 64 },
                              { "Verdict", MelodyModel::verdict, 76 } });
    styleTable (melodyList);
    melodyList.setTitle ("Written notes");
    addChildComponent (melodyList);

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
    resumeAt = 0.0;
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
    const auto settings = settingsFor (file);
    // The list's figures for this take come from this review, not from a second one beside it.
    catalogue.expectFromReview (file, settings);
    reviewer.review (file, settings);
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
    catalogue.remember (file, take->settings, take->seconds,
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
    if (playingMelody)
        playOrStopMelody();
    melodyFile = file;
    writtenMelody = std::get<melody::WrittenMelody> (std::move (read));
    melodySound.reset();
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
    if (playingMelody)
    {
        playback.stop();
        playingMelody = false;
        refreshPlayState();
        return;
    }
    if (! writtenMelody)
        return;
    if (melodySound == nullptr)
    {
        // Rendered once per melody, at a rate that carries its tone, and played as the take is:
        // to the output only.
        constexpr double toneRate = 22050.0;
        const auto settings = take != nullptr ? take->settings : settingsFor (takeFile);
        const auto tone = melody::melodyTone (*writtenMelody, settings, toneRate);
        auto sound = std::make_unique<juce::TemporaryFile> (".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (sound->getFile().createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream != nullptr ? wav.createWriterFor (stream.get(), toneRate, 1, 16, {}, 0) : nullptr);
        if (writer == nullptr)
        {
            showError ("Cannot sound the melody: no room for it in the temporary folder");
            return;
        }
        stream.release(); // the writer owns it now
        const float* channels[] = { tone.data() };
        writer->writeFromFloatArrays (channels, 1, static_cast<int> (tone.size()));
        writer.reset();
        melodySound = std::move (sound);
    }
    if (playingHere)
        playback.stop();
    playingHere = false;
    stopAt.reset();
    playingMelody = playback.play (melodySound->getFile(), 0.0);
    if (! playingMelody)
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
    if (playingHere || playingMelody)
        playback.stop();
    playingHere = false;
    playingMelody = false;
    stopAt.reset();
    refreshPlayState();
}

void ReviewView::playOrStop()
{
    // Asks the playback as well as the flag, since the take may have run out since the last tick;
    // the press then means Play.
    if (playingHere && playback.isPlaying())
    {
        playback.stop();
        // Remembers the place so that the next press goes on from there. After a stop within a
        // single note, it plays on past that note's end.
        resumeAt = playback.position();
        playingHere = false;
        stopAt.reset();
        refreshPlayState();
        return;
    }
    if (take == nullptr)
        return;
    // Within the last 0.05 s there is nothing worth hearing, so it starts again: in a 42 s take,
    // 41.90 resumes but 41.97 goes back to 0.
    startPlaying (resumeAt < take->seconds - 0.05 ? resumeAt : 0.0, std::nullopt);
}

void ReviewView::playFrom (double seconds)
{
    if (take == nullptr)
        return;
    // A click can fall beyond the take's end, as the picture may be wider than the take, so the
    // moment is held within it.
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
    playingMelody = false;
    playingHere = playback.play (takeFile, from);
    stopAt = playingHere ? until : std::nullopt;
    if (! playingHere)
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
    const auto playing = playingHere && playback.isPlaying();
    play.setButtonText (playing ? "Stop" : "Play");
    play.setEnabled (take != nullptr);
    const auto melodyPlaying = playingMelody && playback.isPlaying();
    playMelody.setButtonText (melodyPlaying ? "Stop the melody" : "Play the melody");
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
    if (playingMelody && ! playback.isPlaying())
        playingMelody = false;
    refreshPlayState();
    if (! reviewer.isBusy() && ! playingHere && ! playingMelody)
        stopTimer();
}

// The catalogue's list or its figures changed. Rows may have moved, so the selection is looked up
// again by file.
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
            // Selects without scrolling, so the list does not jump while someone is looking
            // through it, and drops any other selection.
            takesBox.selectRow (static_cast<int> (i), true, true);
            return;
        }
    // A file that is not in the list, such as one opened from elsewhere, leaves no row selected.
    takesBox.deselectAllRows();
}

bool ReviewView::isSettled() const
{
    // Both are needed: the review can finish while the catalogue is still filling in other takes.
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

juce::StringArray ReviewView::melodyRowTexts (int row) const
{
    juce::StringArray texts;
    if (! judged || take == nullptr || row < 0 || row >= static_cast<int> (judged->notes.size()))
        return texts;
    for (int column = MelodyModel::time; column <= MelodyModel::verdict; ++column)
        texts.add (melodyModel->text (row, column));
    return texts;
}

juce::String ReviewView::takeRowText (int row) const
{
    if (row < 0 || row >= static_cast<int> (catalogue.takes().size()))
        return {};
    return takesModel->text (row);
}

// Matches the two keys without modifiers. Both count as handled even when nothing happens, for
// instance Space before a take is ready, so they are not passed on to parent components.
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
    // Hiding the view cancels a review under way as well as the sound; showing it again does not
    // restart either.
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
