#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace corvane::app
{
/** How the review's tables look: their rows, headers and cells, alike in every table. */

/** The height of a table's rows and of its header. */
inline constexpr int tableRowHeight = 20;

/** A table's columns, left to right: its heading, its id, its width at first and its least.
    They share the table's width (stretched to fit) and are never sorted. */
struct TableColumn
{
    const char* heading;
    int id;
    int width;
    int leastWidth = 30;
};

void addColumns (juce::TableListBox& table, std::initializer_list<TableColumn> columns);

/** The rows' height, the colours and the header stretched to fit; no keyboard focus. */
void styleTable (juce::TableListBox& table);

/** A cell's text, in the tables' font, inset a little from the cell's edges. */
void paintCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Colour colour,
                    juce::Justification justification);

/** A cell's text behind a round mark: a row the view marks. */
void paintMarkedCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Colour markColour,
                          juce::Colour textColour);
} // namespace corvane::app
