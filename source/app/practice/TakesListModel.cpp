#include "app/practice/TakesListModel.h"

#include "app/practice/ReviewFormats.h"
#include "app/practice/ReviewTableStyle.h"
#include "presentation/Palette.h"

namespace corvane::app
{
TakesListModel::TakesListModel (const TakesCatalogue& catalogueShown)
    : catalogue (catalogueShown)
{
}

int TakesListModel::getNumRows()
{
    return static_cast<int> (catalogue.takes().size());
}

juce::String TakesListModel::text (int row) const
{
    const auto& listing = catalogue.takes()[static_cast<size_t> (row)];
    auto line = listing.modified.formatted ("%d %b %Y %H:%M");
    if (listing.unreadable)
        return line + "   unreadable";
    line += "   " + (listing.seconds.has_value() ? lengthText (*listing.seconds) : juce::String ("..."));
    if (listing.seconds.has_value())
        line += "   " + (listing.inTunePercent.has_value() ? percentText (*listing.inTunePercent) + " in tune"
                                                           : juce::String ("no notes"));
    return line;
}

void TakesListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    if (selected)
        g.fillAll (juce::Colour (palette::accentOn));
    paintCellText (g, text (row), width, height, juce::Colour (selected ? palette::lightText : palette::toggleText),
                   juce::Justification::centredLeft);
}

void TakesListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < getNumRows() && onTakeClicked)
        onTakeClicked (catalogue.takes()[static_cast<size_t> (row)].file);
}
} // namespace corvane::app
