#pragma once

#include "presentation/Layout.h"
#include "theory/NoteNames.h"
#include "theory/NoteNaming.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

/** Builds the plot's line list and paints its still layer on the message thread, for the
    OpenGL thread to pick up.

    The painting has to happen there: the framework's text layout switches the process's C
    locale and back while it measures a string, which is safe only while no other thread lays
    out text, and the message thread lays out the labels of every control at any moment. So
    the OpenGL thread asks, keeps drawing what it has until the new layer is ready, and never
    lays out text itself.

    Threads: request() and takeFinished() on the OpenGL thread; painting and destruction on
    the message thread; the counts anywhere. The lock guards only the hand-over of a request
    and of a finished layer. */
class PlotImageMaker final : private juce::AsyncUpdater
{
public:
    /** Everything the layer is made from. */
    struct Request
    {
        corvane::LayoutKey key;
        corvane::NoteNaming naming;
        float scaleFactor = 1.0f; // physical pixels per logical pixel

        bool operator== (const Request& other) const noexcept;
        bool operator!= (const Request& other) const noexcept { return ! (*this == other); }
    };

    /** A finished layer: the lines laid out for the request and the image painted from them
        (a null image when the plot has no area). */
    struct Layer
    {
        Request request;
        std::vector<corvane::TuningLine> lines;
        juce::Image image;
    };

    /** onLayerReady is called on the message thread each time a layer is finished, for a
        renderer that draws only on demand to draw a frame that takes it up. */
    explicit PlotImageMaker (std::function<void()> onLayerReady = {});
    ~PlotImageMaker() override;

    /** Asks for a layer; a request not yet started is replaced by the newer one. [OpenGL thread] */
    void request (const Request& wanted);

    /** The layer finished since the last call, if any. Costs one atomic load when there is
        none, so it may be asked every frame. [OpenGL thread] */
    std::optional<Layer> takeFinished();

    /** How often the line list and the image have been made. [any thread] */
    int layoutBuildCount() const noexcept { return layoutBuilds.load(); }
    int imageDrawCount() const noexcept { return imageDraws.load(); }

private:
    std::function<void()> layerReady;
    std::mutex handOver;
    std::optional<Request> pending;
    std::optional<Layer> finished;
    std::atomic<bool> hasFinished { false };

    // The lines of the last key, kept so that a new spelling or scale factor paints again
    // without laying out again. [message thread]
    std::optional<corvane::LayoutKey> builtKey;
    std::vector<corvane::TuningLine> builtLines;

    std::atomic<int> layoutBuilds { 0 }, imageDraws { 0 };

    void handleAsyncUpdate() override;
    Layer make (const Request& wanted);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotImageMaker)
};
