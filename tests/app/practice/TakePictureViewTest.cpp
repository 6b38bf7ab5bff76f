// The review's picture in a view of the window: its labels as the musician sees them, at the
// view's scale and the window's.
#include "app/practice/TakePictureView.h"
#include "painting/LabelInk.h"
#include "plot/TakePlot.h"
#include "review/TakeLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
namespace review = corvane::review;

/** Half a minute that climbs an octave from A3 and a fifth more, a note a second. */
std::shared_ptr<review::ReviewedTake> climbingTake()
{
    auto take = std::make_shared<review::ReviewedTake>();
    take->sampleRate = 48000.0;
    take->seconds = 30.0;
    take->track.clock = review::RowClock::ofFrames (take->sampleRate);
    take->track.rows.resize (static_cast<size_t> (take->seconds / take->track.clock.secondsPerRow));
    for (size_t i = 0; i < take->track.rows.size(); ++i)
    {
        auto& row = take->track.rows[i];
        const auto note = 57 + static_cast<int> (take->track.clock.centreOf (static_cast<double> (i))) % 20;
        row.frequencyHz = 440.0f * std::exp2 (static_cast<float> (note - 69) / 12.0f);
        row.nearest = corvane::NearestNote { note, 0.0f, note - 60 };
        row.level = corvane::InputLevel::loudEnough;
    }
    take->summary.resize (1);
    return take;
}
} // namespace

// A view as low as the review gives it on a small screen, in a window at its own size and in
// one scaled down to fit the screen: the note names in the left gutter and the time axis's
// labels are at least takeLabelPixels tall on the screen, none running into the next.
TEST (TakePictureView, ItsLabelsAreReadableAtTheViewsScaleAndTheWindows)
{
    using namespace testing_support;
    struct Case
    {
        const char* what;
        int viewHeight;
        float windowScale;
    };
    const Case cases[] = {
        { "the smallest view", 120, 1.0f },
        { "a view of a laptop's screen", 200, 1.0f },
        { "a view in a window scaled to fit", 200, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The window's content, scaled as a window fitted to the screen scales it.
        juce::Component window, scaled;
        window.setSize (1000, 400);
        window.addAndMakeVisible (scaled);
        scaled.setBounds (window.getLocalBounds());
        scaled.setTransform (juce::AffineTransform::scale (c.windowScale));
        corvane::app::TakePictureView view;
        scaled.addAndMakeVisible (view);
        view.setBounds (0, 0, 900, c.viewHeight);
        view.show (climbingTake());

        const auto shot = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto labelScale = view.pictureLabelScale();
        EXPECT_NEAR (labelScale, view.pictureScale() * c.windowScale, 1e-4f);
        const auto onScreen = [labelScale] (float pictureUnits)
        { return static_cast<int> (pictureUnits * labelScale); };
        const auto metrics = review::takePictureMetrics (labelScale);
        const auto fontSeen = metrics.labelFontHeight * labelScale;
        const auto plotBottom =
            static_cast<float> (review::takePictureHeight) - review::takePictureAxisHeight (labelScale);

        const auto names = stackedLabels (
            shot, { 0, 0, onScreen (corvane::plotLeft (metrics) - metrics.labelGap), onScreen (plotBottom) });
        ASSERT_GE (names.labels.size(), 2u);
        for (size_t i = 0; i < names.labels.size(); ++i)
        {
            EXPECT_GE (names.heights[i], review::takeLabelPixels) << "note name " << i << " is too small";
            EXPECT_LE (names.heights[i], fontSeen) << "note names " << i << " run into each other";
        }

        const auto labelsTop = onScreen (plotBottom + 6.0f) + 1;
        const auto axisBottom = static_cast<int> (static_cast<float> (c.viewHeight - 10) * c.windowScale);
        const auto axis =
            sideBySideLabels (shot, { 0, labelsTop, static_cast<int> (900.0f * c.windowScale), axisBottom - labelsTop },
                              juce::roundToInt (fontSeen / 2.0f));
        ASSERT_GE (axis.labels.size(), 2u);
        for (size_t i = 0; i < axis.labels.size(); ++i)
        {
            EXPECT_GE (axis.heights[i], review::takeLabelPixels) << "time label " << i << " is too small";
            EXPECT_LE (axis.labels[i].length(), 3.0f * fontSeen) << "time labels " << i << " run into each other";
        }
    }
}
