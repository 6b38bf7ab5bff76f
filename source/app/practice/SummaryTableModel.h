#pragma once

#include "review/TakeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::app
{
/** The summary per pitch: how each note of the scale was sung over the whole take (name,
    degree, time sung, median, spread, in tune). It shows the view's take as it stands at each
    call. [message thread] */
class SummaryTableModel final : public juce::TableListBoxModel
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

    /** take belongs to the view and must outlive the model. */
    explicit SummaryTableModel (const std::shared_ptr<const review::ReviewedTake>& take);

    /** Gives the table this model's columns. */
    static void addColumnsTo (juce::TableListBox& table);

    /** A cell's text; row and column must be within the table. */
    juce::String text (int row, int column) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;

private:
    const std::shared_ptr<const review::ReviewedTake>& take;
};
} // namespace corvane::app
