#pragma once

#include "app/practice/TakesCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::app
{
/** The takes in the folder, newest first: when, how long, how much in tune; a click asks for the
    take's review. It shows the catalogue as it stands at each call. [message thread] */
class TakesListModel final : public juce::ListBoxModel
{
public:
    /** The catalogue must outlive the model. */
    explicit TakesListModel (const TakesCatalogue& catalogue);

    /** A take clicked: its file. */
    std::function<void (const juce::File& take)> onTakeClicked;

    /** A row's text; the row must be within the list. */
    juce::String text (int row) const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::String getNameForRow (int row) override { return text (row); }

private:
    const TakesCatalogue& catalogue;
};
} // namespace corvane::app
