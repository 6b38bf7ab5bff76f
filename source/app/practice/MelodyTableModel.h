#pragma once

#include "melody/MelodyVerdicts.h"
#include "review/TakeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::app
{
/** The written notes of a melody the take is judged against: a row per written note (and per
    note sung where none was written) with its time, the note written and the note sung, cents,
    timing and verdict, those sung wrong or missed on a reddish ground; a click asks to play the
    take from that note. It shows the view's take and judgement as they stand at each call.
    [message thread] */
class MelodyTableModel final : public juce::TableListBoxModel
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

    /** take and judged belong to the view and must outlive the model; rows are shown while
        there is a judgement, and a judgement comes only with a take. */
    MelodyTableModel (const std::shared_ptr<const review::ReviewedTake>& take,
                      const std::optional<melody::Judgement>& judged);

    /** Gives the table this model's columns. */
    static void addColumnsTo (juce::TableListBox& table);

    /** A written note clicked: its row. */
    std::function<void (int row)> onNoteClicked;

    /** A cell's text; row and column must be within the table. */
    juce::String text (int row, int column) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;

private:
    const std::shared_ptr<const review::ReviewedTake>& take;
    const std::optional<melody::Judgement>& judged;

    const melody::JudgedNote& rowAt (int row) const { return judged->notes[static_cast<size_t> (row)]; }
};
} // namespace corvane::app
