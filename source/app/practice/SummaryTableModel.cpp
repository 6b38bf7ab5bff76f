#include "app/practice/SummaryTableModel.h"

#include "app/practice/ReviewFormats.h"
#include "app/practice/ReviewTableStyle.h"
#include "presentation/Palette.h"
#include "review/TakeLayout.h"
#include "theory/Scales.h"

namespace corvane::app
{
SummaryTableModel::SummaryTableModel (const std::shared_ptr<const review::ReviewedTake>& takeShown)
    : take (takeShown)
{
}

void SummaryTableModel::addColumnsTo (juce::TableListBox& table)
{
    addColumns (table, { { "Note", note, 44 },
                         { "Degree", degree, 50 },
                         { "Time", seconds, 54 },
                         { "Median", median, 52 },
                         { "Spread", spread, 50 },
                         { "In tune", inTune, 54 } });
}

int SummaryTableModel::getNumRows()
{
    // The whole take's figures (the last entry) have a line of their own.
    return take != nullptr ? static_cast<int> (take->summary.size()) - 1 : 0;
}

juce::String SummaryTableModel::text (int row, int column) const
{
    const auto& figures = take->summary[static_cast<size_t> (row)];
    switch (column)
    {
        case note:
            return noteNameText (*figures.midiNote, figures.semitonesAboveRoot, take->settings);
        case degree:
            return scaleDegreeLabel (take->settings.scale, figures.semitonesAboveRoot);
        case seconds:
        {
            // Seconds with a tenth, and from a minute on minutes and seconds: "2.5 s", "12:30".
            const auto sung = take->track.clock.secondsOf (figures.frames);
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

void SummaryTableModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= getNumRows())
        return;
    paintCellText (g, text (row, column), width, height, juce::Colour (palette::toggleText),
                   column == note || column == degree ? juce::Justification::centredLeft
                                                      : juce::Justification::centredRight);
}
} // namespace corvane::app
