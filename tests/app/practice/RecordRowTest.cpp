// The record row's message: the start of it on the row's line, the whole of it a click away,
// wrapped onto as many lines as it needs.
#include "app/practice/RecordRow.h"
#include "GuiTestSupport.h"
#include "painting/LabelInk.h"

#include <gtest/gtest.h>

namespace
{
using corvane::app::RecordRow;

/** The message box's text lines, read off its picture as runs of rows with ink above its OK. */
std::vector<testing_support::InkRun> textLinesOf (juce::Component& box)
{
    // The box's own background, under its text as the call-out's is.
    juce::Image shot (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colour (corvane::palette::plotClear));
        g.drawImageAt (box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f), 0, 0);
    }
    auto* ok = box.getChildComponent (0);
    return testing_support::inkRuns (shot, { 0, 0, box.getWidth(), ok->getY() }, true, 2);
}
} // namespace

TEST (RecordRow, AMessageShowsOnItsLineAndWholeInABoxAClickOpens)
{
    // The recorder's words for a take it cannot write: a long folder, the file and the reason.
    const juce::String path = "/home/a-musician-with-a-long-name/Music/Corvane/Practice of the scales in the "
                              "evening/Take 2026-12-18 12-22-20.wav";
    const auto message = "Cannot write a take as " + path + " (Permission denied).";
    const auto longer = message + " " + message;

    juce::Component window;
    window.setSize (250, 600);
    RecordRow row;
    window.addAndMakeVisible (row);
    row.setBounds (10, 500, 226, 26);
    int dismissed = 0;
    row.onMessageDismissed = [&] { ++dismissed; };

    row.showMessage (message);
    EXPECT_EQ (row.shownMessage(), message);
    EXPECT_TRUE (row.messageButton().isVisible());
    EXPECT_EQ (row.messageButton().getTitle(), message) << "read out whole";
    EXPECT_TRUE (row.recordButton().isVisible()) << "Record stays, to try again";
    EXPECT_FALSE (row.takesButton().isVisible());
    EXPECT_FALSE (row.droneButton().isVisible());

    // A click on the line opens the box over the window.
    row.messageButton().triggerClick();
    testing_support::pumpMessagesFor (50);
    juce::CallOutBox* box = nullptr;
    for (auto* child : window.getChildren())
        if (auto* callOut = dynamic_cast<juce::CallOutBox*> (child))
            box = callOut;
    ASSERT_NE (box, nullptr) << "the click opened the box";
    EXPECT_GT (box->getHeight(), 3 * row.getHeight()) << "taller than the row: the message is not cut to its line";
    box->dismiss();
    testing_support::pumpMessagesFor (50);

    // All of it is drawn, line under line, above the OK and inside the box; a longer message
    // takes more lines, so none is cut to fit.
    auto* whole = row.openMessage();
    ASSERT_NE (whole, nullptr);
    const auto lines = textLinesOf (*whole);
    ASSERT_GE (lines.size(), 3u) << "the path and the reason need more than two lines of the box";
    EXPECT_GT (lines.front().start, 0) << "its first line lies inside the box";
    EXPECT_LT (lines.back().end, whole->getChildComponent (0)->getY()) << "its last line lies above the OK";
    for (const auto& line : lines)
        EXPECT_LE (line.length(), 24) << "one line of text each, none over another";
    row.showMessage (longer);
    auto* longerWhole = row.openMessage();
    ASSERT_NE (longerWhole, nullptr);
    EXPECT_GT (textLinesOf (*longerWhole).size(), lines.size());
    EXPECT_GT (longerWhole->getHeight(), whole->getHeight());

    // Its OK closes it and the message: the row is as before.
    dynamic_cast<juce::Button*> (longerWhole->getChildComponent (0))->triggerClick();
    testing_support::pumpMessagesFor (50);
    EXPECT_EQ (dismissed, 1);
    EXPECT_EQ (row.shownMessage(), juce::String());
    EXPECT_FALSE (row.messageButton().isVisible());
    EXPECT_TRUE (row.takesButton().isVisible());
    EXPECT_TRUE (row.droneButton().isVisible());
    EXPECT_EQ (row.openMessage(), nullptr) << "nothing to open";
    for (auto* child : window.getChildren())
        if (auto* callOut = dynamic_cast<juce::CallOutBox*> (child))
            callOut->dismiss();
    testing_support::pumpMessagesFor (50);
}
