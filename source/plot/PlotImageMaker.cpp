/*
 * Hands plot layers from the message thread to the OpenGL thread. request stores what is wanted
 * and triggers handleAsyncUpdate, which has make lay out the lines and paint the image, then
 * leaves the result for takeFinished. Each direction has one slot, so a newer request or layer
 * replaces one not yet picked up.
 */
#include "plot/PlotImageMaker.h"

#include "common/Rounding.h"
#include "plot/PlotImagePainter.h"

#include <utility>

bool PlotImageMaker::Request::operator== (const Request& other) const noexcept
{
    return key == other.key && naming == other.naming && juce::approximatelyEqual (scaleFactor, other.scaleFactor);
}

PlotImageMaker::PlotImageMaker (std::function<void()> onLayerReady)
    : layerReady (std::move (onLayerReady))
{
}

PlotImageMaker::~PlotImageMaker()
{
    cancelPendingUpdate();
}

void PlotImageMaker::request (const Request& wanted)
{
    {
        const std::scoped_lock lock (handOver);
        pending = wanted;
    }
    triggerAsyncUpdate();
}

std::optional<PlotImageMaker::Layer> PlotImageMaker::takeFinished()
{
    if (! hasFinished.load (std::memory_order_acquire))
        return std::nullopt;

    const std::scoped_lock lock (handOver);
    // Relaxed is enough here: the lock already orders this with the store in handleAsyncUpdate.
    hasFinished.store (false, std::memory_order_relaxed);
    return std::exchange (finished, std::nullopt);
}

void PlotImageMaker::handleAsyncUpdate()
{
    std::optional<Request> wanted;
    {
        const std::scoped_lock lock (handOver);
        wanted = std::exchange (pending, std::nullopt);
    }
    // Empty when an update already under way took the request before request() reached its
    // trigger, which then causes one more update.
    if (! wanted.has_value())
        return;

    // Painted with the lock released, so the OpenGL thread does not wait for it.
    auto layer = make (*wanted);
    {
        const std::scoped_lock lock (handOver);
        finished = std::move (layer);
        hasFinished.store (true, std::memory_order_release);
    }
    if (layerReady)
        layerReady();
}

PlotImageMaker::Layer PlotImageMaker::make (const Request& wanted)
{
    if (builtKey != wanted.key)
    {
        builtLines = corvane::buildTuningLines (wanted.key);
        builtKey = wanted.key;
        ++layoutBuilds;
    }

    const auto& key = wanted.key;
    const auto physicalSize = [&] (float logical)
    { return static_cast<int> (corvane::roundHalfToEven (static_cast<double> (logical * wanted.scaleFactor))); };
    const auto physicalWidth = physicalSize (key.width);
    const auto physicalHeight = physicalSize (key.height);
    auto image = PlotImagePainter::render ({ builtLines, key.metrics, key.width, wanted.naming, key.scale },
                                           physicalWidth, physicalHeight, wanted.scaleFactor);
    ++imageDraws;
    // The lines are copied, as builtLines must stay for the next request with this key.
    return { wanted, builtLines, std::move (image) };
}
