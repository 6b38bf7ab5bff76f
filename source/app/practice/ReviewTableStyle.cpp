#include "app/practice/ReviewTableStyle.h"

#include "presentation/Palette.h"

namespace corvane::app
{
namespace
{
    constexpr float tableFontHeight = 13.0f;
} // namespace

void addColumns (juce::TableListBox& table, std::initializer_list<TableColumn> columns)
{
    constexpr auto flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    for (const auto& column : columns)
        table.getHeader().addColumn (column.heading, column.id, column.width, column.leastWidth, -1, flags);
}

void styleTable (juce::TableListBox& table)
{
    table.setRowHeight (tableRowHeight);
    table.setHeaderHeight (tableRowHeight);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::surface));
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (palette::outline));
    table.setOutlineThickness (1);
    table.setWantsKeyboardFocus (false);
    table.getHeader().setStretchToFitActive (true);
    table.getHeader().setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (palette::background));
    table.getHeader().setColour (juce::TableHeaderComponent::textColourId, juce::Colour (palette::mutedText));
    table.getHeader().setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (palette::outline));
}

void paintCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Colour colour,
                    juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (juce::Font (juce::FontOptions (tableFontHeight)));
    g.drawText (text, 4, 0, width - 8, height, justification, true);
}

void paintMarkedCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Colour markColour,
                          juce::Colour textColour)
{
    g.setColour (markColour);
    g.fillEllipse (4.0f, static_cast<float> (height) / 2.0f - 4.0f, 8.0f, 8.0f);
    g.setColour (textColour);
    g.setFont (juce::Font (juce::FontOptions (tableFontHeight)));
    g.drawText (text, 16, 0, width - 20, height, juce::Justification::centredLeft, true);
}
} // namespace corvane::app
