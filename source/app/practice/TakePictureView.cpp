#include "app/practice/TakePictureView.h"

#include "plot/TakePlot.h"
#include "presentation/Palette.h"
#include "review/TakeLayout.h"

#include <cmath>

namespace corvane::app
{
namespace
{
    constexpr int scrollBarThickness = 10;
    // Rows kept painted: those in view and their neighbours, at most.
    constexpr size_t rowsKept = 4;
    constexpr float playheadWidth = 2.0f;
} // namespace

TakePictureView::Strip::Strip (TakePictureView& ownerToUse)
    : owner (ownerToUse)
{
    setTitle ("Picture of the take");
}

void TakePictureView::Strip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::plotClear));
    if (owner.take == nullptr || owner.rowCount == 0)
        return;
    // A window scaled since the last layout (to fit a screen) wants its labels laid out anew.
    if (! juce::approximatelyEqual (owner.labelScaleNow(), owner.labelScale))
        owner.layOutStrip();

    const auto clip = g.getClipBounds();
    const auto scaledRowWidth = static_cast<float> (owner.rowWidth) * owner.scale;
    const auto first = std::max (0, static_cast<int> (std::floor (static_cast<float> (clip.getX()) / scaledRowWidth)));
    const auto last = std::min (owner.rowCount - 1,
                                static_cast<int> (std::floor (static_cast<float> (clip.getRight()) / scaledRowWidth)));
    for (int row = first; row <= last; ++row)
        g.drawImageAt (owner.rowImage (row), static_cast<int> (std::round (static_cast<float> (row) * scaledRowWidth)),
                       0);

    if (owner.playheadSeconds.has_value())
    {
        const auto x = owner.stripXOfMoment (*owner.playheadSeconds);
        g.setColour (juce::Colour (palette::lightText));
        g.fillRect (
            juce::Rectangle<float> (x - playheadWidth / 2.0f, 0.0f, playheadWidth, static_cast<float> (getHeight())));
    }
}

void TakePictureView::Strip::mouseDown (const juce::MouseEvent& event)
{
    if (owner.take != nullptr && owner.onMomentClicked)
        owner.onMomentClicked (owner.momentAtStripX (event.position.x));
}

TakePictureView::TakePictureView()
{
    viewport.setViewedComponent (&strip, false);
    viewport.setScrollBarsShown (false, true);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);
}

TakePictureView::~TakePictureView() = default;

void TakePictureView::showWritten (std::vector<review::WrittenBox> boxes)
{
    written = std::move (boxes);
    scaledRows.clear();
    strip.repaint();
}

void TakePictureView::show (std::shared_ptr<const review::ReviewedTake> takeToShow)
{
    take = std::move (takeToShow);
    written.clear();
    scaledRows.clear();
    playheadSeconds.reset();
    if (take != nullptr)
    {
        duration = review::takePictureDuration (take->track, take->seconds);
        rowCount = review::takePageCount (duration);
    }
    else
    {
        duration = 0.0;
        rowCount = 0;
    }
    layOutStrip();
    viewport.setViewPosition (0, 0);
    strip.repaint();
}

void TakePictureView::resized()
{
    viewport.setBounds (getLocalBounds());
    layOutStrip();
}

void TakePictureView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::plotClear));
}

void TakePictureView::layOutStrip()
{
    const auto height = std::max (1, getHeight() - scrollBarThickness);
    const auto newScale = static_cast<float> (height) / static_cast<float> (review::takePictureHeight);
    // A short take's row spreads over the whole view rather than leave most of it empty.
    const auto newMinimumWidth = static_cast<int> (std::ceil (static_cast<float> (getWidth()) / newScale));
    const auto newRowWidth = take != nullptr ? review::takePictureRowWidth (duration, newMinimumWidth) : 0;
    const auto newLabelScale = newScale * juce::Component::getApproximateScaleFactorForComponent (this);
    if (! juce::approximatelyEqual (newScale, scale) || newRowWidth != rowWidth ||
        ! juce::approximatelyEqual (newLabelScale, labelScale))
        scaledRows.clear();
    scale = newScale;
    labelScale = newLabelScale;
    minimumRowWidth = newMinimumWidth;
    rowWidth = newRowWidth;
    const auto width = static_cast<int> (std::ceil (static_cast<float> (rowCount * rowWidth) * scale));
    strip.setSize (std::max (width, 1), height);
}

const juce::Image& TakePictureView::rowImage (int row)
{
    if (const auto found = scaledRows.find (row); found != scaledRows.end())
        return found->second;

    // Of the rows painted so far, those furthest from this one go first.
    while (scaledRows.size() >= rowsKept)
    {
        auto furthest = scaledRows.begin();
        for (auto it = scaledRows.begin(); it != scaledRows.end(); ++it)
            if (std::abs (it->first - row) > std::abs (furthest->first - row))
                furthest = it;
        scaledRows.erase (furthest);
    }
    const auto full = review::drawTakePictureRow (take->track, take->seconds, take->settings, take->notes, row,
                                                  minimumRowWidth, labelScale, written);
    const auto width = std::max (1, juce::roundToInt (static_cast<float> (full.getWidth()) * scale));
    const auto height = std::max (1, juce::roundToInt (static_cast<float> (full.getHeight()) * scale));
    return scaledRows[row] = full.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

float TakePictureView::labelScaleNow() const
{
    return scale * juce::Component::getApproximateScaleFactorForComponent (this);
}

float TakePictureView::stripXOfMoment (double seconds) const
{
    const auto place = review::takePicturePlace (seconds, duration, minimumRowWidth, labelScale);
    return (static_cast<float> (place.row * rowWidth) + place.x) * scale;
}

double TakePictureView::momentAtStripX (float x) const
{
    if (rowWidth == 0 || scale <= 0.0f)
        return 0.0;
    const auto inPicture = x / scale;
    const auto row = static_cast<int> (std::floor (inPicture / static_cast<float> (rowWidth)));
    return review::takePictureMoment (row, inPicture - static_cast<float> (row * rowWidth), duration, minimumRowWidth,
                                      labelScale);
}

float TakePictureView::xOfMoment (double seconds) const
{
    return stripXOfMoment (seconds) - static_cast<float> (viewport.getViewPositionX());
}

double TakePictureView::momentAt (float xInView) const
{
    return momentAtStripX (xInView + static_cast<float> (viewport.getViewPositionX()));
}

void TakePictureView::setPlayhead (std::optional<double> seconds)
{
    const auto placeOnStrip = [this] (std::optional<double> s) { return s.has_value() ? stripXOfMoment (*s) : -1.0f; };
    const auto before = placeOnStrip (playheadSeconds);
    playheadSeconds = seconds;
    const auto after = placeOnStrip (playheadSeconds);
    if (juce::approximatelyEqual (before, after))
        return;

    for (const auto x : { before, after })
        if (x >= 0.0f)
            strip.repaint (juce::Rectangle<float> (x - 3.0f, 0.0f, 6.0f, static_cast<float> (strip.getHeight()))
                               .getSmallestIntegerContainer());

    // The playhead stays in view: when it leaves, the view moves on so that it stands a
    // quarter in from the left.
    if (after >= 0.0f)
    {
        const auto left = static_cast<float> (viewport.getViewPositionX());
        const auto width = static_cast<float> (viewport.getViewWidth());
        if (after < left || after > left + width)
            viewport.setViewPosition (std::max (0, juce::roundToInt (after - width / 4.0f)), 0);
    }
}
} // namespace corvane::app
