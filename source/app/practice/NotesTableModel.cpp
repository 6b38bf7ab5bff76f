#include "app/practice/NotesTableModel.h"

#include "app/practice/ReviewFormats.h"
#include "app/practice/ReviewTableStyle.h"
#include "presentation/Palette.h"
#include "review/TakeLayout.h"
#include "theory/Scales.h"

#include <algorithm>

namespace corvane::app
{
NotesTableModel::NotesTableModel (const std::shared_ptr<const review::ReviewedTake>& takeShown,
                                  const std::vector<size_t>& marks)
    : take (takeShown)
    , marked (marks)
{
}

void NotesTableModel::addColumnsTo (juce::TableListBox& table)
{
    addColumns (table, { { "Time", time, 70, 40 },
                         { "Note", note, 50 },
                         { "Degree", degree, 56 },
                         { "Median", median, 56 },
                         { "Spread", spread, 56 },
                         { "In tune", inTune, 60 } });
}

int NotesTableModel::getNumRows()
{
    return take != nullptr ? static_cast<int> (take->notes.size()) : 0;
}

bool NotesTableModel::isMarked (int row) const
{
    return std::find (marked.begin(), marked.end(), static_cast<size_t> (row)) != marked.end();
}

juce::String NotesTableModel::text (int row, int column) const
{
    const auto& event = take->notes[static_cast<size_t> (row)];
    const auto& figures = event.figures;
    switch (column)
    {
        case time:
            return clockText (take->track.clock.startOf (event.firstFrame));
        case note:
            return noteNameText (event.midiNote, event.semitonesAboveRoot, take->settings);
        case degree:
            return scaleDegreeLabel (take->settings.scale, event.semitonesAboveRoot);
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

void NotesTableModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    if (isMarked (row))
        g.fillAll (juce::Colour (palette::clippingMarker).withAlpha (0.22f));
    if (selected)
        g.fillAll (juce::Colour (palette::accentOn));
    juce::ignoreUnused (width, height);
}

void NotesTableModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= getNumRows())
        return;
    const auto colour = juce::Colour (isMarked (row) ? palette::lightText : palette::toggleText);
    if (column == time && isMarked (row))
    {
        paintMarkedCellText (g, text (row, column), width, height, juce::Colour (palette::clippingMarker), colour);
        return;
    }
    paintCellText (g, text (row, column), width, height, colour,
                   column == time || column == note || column == degree ? juce::Justification::centredLeft
                                                                        : juce::Justification::centredRight);
}

void NotesTableModel::cellClicked (int row, int, const juce::MouseEvent&)
{
    if (onNoteClicked)
        onNoteClicked (row);
}
} // namespace corvane::app
