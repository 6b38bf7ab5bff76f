#pragma once

#include "review/AnalysisSettings.h"
#include "review/FrameRow.h"
#include "review/NoteEvents.h"
#include "review/PitchTrack.h"
#include "review/WrittenBox.h"

#include "presentation/Layout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::review
{
/** What a picture meant to be handed out says besides the pitch: the file's name for its title
    line (no title when empty) and the notes as played, each labelled with its median
    deviation where it starts. */
struct TakeAnnotations
{
    std::string fileName;
    std::vector<NoteEvent> notes;
    std::vector<WrittenBox> written = {}; // a melody's notes, behind the pitch
};

/** The least height, in the pixels a picture is seen in, of the letters and digits of its
    labels (note names, degrees, the time axis, the notes' deviations). */
inline constexpr float takeLabelPixels = 11.0f;

/** The plot metrics of a picture seen at labelScale (pixels seen per pixel of the picture, 1
    for the picture as it is): a label font whose letters are at least takeLabelPixels tall
    where the picture is seen, and gutters widened with it to hold the labels. Where lines lie
    closer than their labels are tall, only some lines are labelled: the root's first, then
    the others from the lowest up, each where it leaves room. [as drawTakePicture] */
corvane::PlotMetrics takePictureMetrics (float labelScale = 1.0f);

/** The height of the time axis under each row's plot, for a picture seen at labelScale: at
    least takeAxisHeight, more where its labels need it. [as drawTakePicture] */
float takePictureAxisHeight (float labelScale = 1.0f);

/** A picture of a whole take in the plug-in's look: the plot's background, the scale's lines
    with note names and degree labels (painted by the plug-in's own painter, root lines
    highlighted), a time axis in seconds, and the pitch as a line over time, in the in-tune
    colour where a frame lies within the in-tune window of its nearest note and in the history
    colour elsewhere, with gaps where there is no pitch; its labels at least takeLabelPixels
    tall, the time axis's ticks spread so that their labels never crowd; stretches loud enough to analyse but
    without a pitch (noise, a chord, a pitch out of range) are marked in the clipping colour
    along the top of the time axis. The time axis spans takeSeconds, the length of the audio,
    in rows of at most takePageSeconds stacked top to bottom, all at one scale. With
    annotations, a title line above (file, root, scale, tuning) and a label per note. Drawn in
    software: no display needed. [any thread: pictures asked for at once are painted one after
    the other, since the framework's text layout is not safe on two threads] */
juce::Image drawTakePicture (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                             const TakeAnnotations& annotations = {});

/** The length of the take as its picture spans it: the audio's, or the frames' when they run
    longer. */
double takePictureDuration (const PitchTrack& track, double takeSeconds) noexcept;

/** The width of each row of a take's picture: about takePixelsPerSecond over a full row
    (takePictureWidth), or minimumWidth where that is wider (a view that a short take should
    fill); the time axis then spreads over the wider plot. */
int takePictureRowWidth (double duration, int minimumWidth = 0) noexcept;

/** Where the picture of a take of that duration shows a moment of it: the row, and the x in
    that row (in the pixels of the row as drawTakePictureRow paints it with the same
    minimumWidth and labelScale). */
struct TakePicturePlace
{
    int row = 0;
    float x = 0.0f;
};
TakePicturePlace takePicturePlace (double seconds, double duration, int minimumWidth = 0, float labelScale = 1.0f);

/** The moment a point of a row shows, in seconds: the inverse of takePicturePlace, kept within
    the row's stretch of the take (left of the plot is its start, right of it its end). */
double takePictureMoment (int row, float x, double duration, int minimumWidth = 0, float labelScale = 1.0f);

/** One row of that picture (row 0 from the start of the take; a row past the last is the
    last), as drawTakePicture draws it (but for the odd pixel's rounding where the whole picture
    is drawn at another origin), without the title line, at least minimumWidth wide: for a view
    that shows a long take a row at a time without painting all of it. A view that shows the
    row at another scale gives it as labelScale (pixels seen per pixel of the row), so that the
    labels come out at least takeLabelPixels tall where they are seen. [as drawTakePicture] */
juce::Image drawTakePictureRow (const PitchTrack& track, double takeSeconds, const AnalysisSettings& settings,
                                const std::vector<NoteEvent>& notes, int row, int minimumWidth = 0,
                                float labelScale = 1.0f, const std::vector<WrittenBox>& written = {});
} // namespace corvane::review
