#include "app/practice/MelodyTableModel.h"

#include "app/practice/ReviewFormats.h"
#include "app/practice/ReviewTableStyle.h"
#include "presentation/Palette.h"
#include "review/TakeLayout.h"
#include "theory/NoteNaming.h"

namespace corvane::app
{
namespace
{
    juce::String verdictText (melody::Verdict verdict)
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

    bool needsWork (melody::Verdict verdict)
    {
        return verdict == melody::Verdict::wrongNote || verdict == melody::Verdict::missed;
    }
} // namespace

MelodyTableModel::MelodyTableModel (const std::shared_ptr<const review::ReviewedTake>& takeShown,
                                    const std::optional<melody::Judgement>& judgement)
    : take (takeShown)
    , judged (judgement)
{
}

void MelodyTableModel::addColumnsTo (juce::TableListBox& table)
{
    addColumns (table, { { "Time", time, 60, 40 },
                         { "Written", written, 56 },
                         { "Sung", sung, 50 },
                         { "Cents", cents, 50 },
                         { "Timing", timing, 64 },
                         { "Verdict", verdict, 76 } });
}

int MelodyTableModel::getNumRows()
{
    return judged ? static_cast<int> (judged->notes.size()) : 0;
}

juce::String MelodyTableModel::text (int row, int column) const
{
    const auto& note = rowAt (row);
    const auto& settings = take->settings;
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

void MelodyTableModel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    if (needsWork (rowAt (row).verdict))
        g.fillAll (juce::Colour (palette::clippingMarker).withAlpha (0.22f));
    if (selected)
        g.fillAll (juce::Colour (palette::accentOn));
}

void MelodyTableModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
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

void MelodyTableModel::cellClicked (int row, int, const juce::MouseEvent&)
{
    if (onNoteClicked)
        onNoteClicked (row);
}
} // namespace corvane::app
