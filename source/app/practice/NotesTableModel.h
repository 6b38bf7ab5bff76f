#pragma once

#include "review/TakeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::app
{
/** The notes as played: a row per note (time, name, degree, median, spread, in tune), those that
    most need work on a reddish ground with a mark; a click plays the note. It shows the view's
    take and marks as they stand at each call. [message thread] */
class NotesTableModel final : public juce::TableListBoxModel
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

    /** take and marked (the indices of the notes marked) belong to the view and must outlive
        the model. */
    NotesTableModel (const std::shared_ptr<const review::ReviewedTake>& take, const std::vector<size_t>& marked);

    /** Gives the table this model's columns. */
    static void addColumnsTo (juce::TableListBox& table);

    /** A note clicked: its row. */
    std::function<void (int row)> onNoteClicked;

    /** A cell's text; row and column must be within the table. */
    juce::String text (int row, int column) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;

private:
    const std::shared_ptr<const review::ReviewedTake>& take;
    const std::vector<size_t>& marked;

    bool isMarked (int row) const;
};
} // namespace corvane::app
