#pragma once

#include "review/TakeFile.h"
#include "review/WrittenBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace corvane::app
{
/** The picture of a reviewed take, as the offline tool paints it, its rows side by side in one
    strip that scrolls sideways, scaled to the view's height, its labels laid out for that
    scale (and the window's) so that they stay readable; a playhead over it; a click on it
    names the moment clicked. Rows are painted when they first come into view and only a few
    are kept, so that a long take costs little memory. [message thread] */
class TakePictureView final : public juce::Component
{
public:
    TakePictureView();
    ~TakePictureView() override;

    /** Shows a take (nothing for nullptr), without written notes. */
    void show (std::shared_ptr<const review::ReviewedTake> take);

    /** Draws a melody's written notes behind the take's pitch (none: without). */
    void showWritten (std::vector<review::WrittenBox> boxes);
    const std::vector<review::WrittenBox>& writtenNotes() const noexcept { return written; }

    /** Where the playhead stands, in seconds; none hides it. Keeps it in view. */
    void setPlayhead (std::optional<double> seconds);
    std::optional<double> playhead() const noexcept { return playheadSeconds; }

    /** Called with the moment of the take a click on the picture points at. */
    std::function<void (double seconds)> onMomentClicked;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** Where the view shows a moment, in its own coordinates (as scrolled now), and the moment
        a point of the view shows; for tests and for the playhead. */
    float xOfMoment (double seconds) const;
    double momentAt (float xInView) const;

    /** The strip's width and its scale (strip pixels per picture pixel), and the scale its
        labels are laid out for (screen pixels per picture pixel: with the window's scale). */
    int stripWidth() const noexcept { return strip.getWidth(); }
    float pictureScale() const noexcept { return scale; }
    float pictureLabelScale() const noexcept { return labelScale; }

private:
    class Strip final : public juce::Component
    {
    public:
        explicit Strip (TakePictureView& owner);
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        TakePictureView& owner;
    };

    std::shared_ptr<const review::ReviewedTake> take;
    double duration = 0.0;
    int rowCount = 0;
    int rowWidth = 0;        // of a row as painted, unscaled
    int minimumRowWidth = 0; // what fills the view's width, unscaled
    float scale = 1.0f;
    float labelScale = 1.0f;
    std::map<int, juce::Image> scaledRows;
    std::vector<review::WrittenBox> written;
    std::optional<double> playheadSeconds;

    juce::Viewport viewport;
    Strip strip { *this };

    const juce::Image& rowImage (int row);
    float labelScaleNow() const;
    float stripXOfMoment (double seconds) const;
    double momentAtStripX (float x) const;
    void layOutStrip();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakePictureView)
};
} // namespace corvane::app
