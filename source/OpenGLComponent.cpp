#include "OpenGLComponent.h"

#include "common/Rounding.h"
#include "devtools/DeveloperSwitches.h"
#include "plot/PlotShaders.h"
#include "presentation/HistoryWash.h"
#include "presentation/Palette.h"
#include "theory/NoteNames.h"

#include <cmath>

using namespace juce::gl;

namespace
{
namespace palette = corvane::palette;
using Rgb = palette::Rgb;

constexpr Rgb clearColour = palette::rgbOf (palette::plotClear);
constexpr Rgb historyColour = palette::rgbOf (palette::historyWash);
constexpr Rgb clippingMarkerColour = palette::rgbOf (palette::clippingMarker);
constexpr Rgb inTuneColour = palette::rgbOf (palette::inTune);

constexpr float historyWashAlpha = 0.3f;

// The textured quad covering the plot; v runs bottom-up because the upload flips the rows.
void fillQuadVertices (float (&quad)[24], float width, float height)
{
    // Six vertices of x, y, u, v form two triangles. drawPlotQuad relies on this layout for its
    // 16-byte stride and its texture coordinates at byte 8.
    const float vertices[24] = { 0.0f, 0.0f, 0.0f, 1.0f, width, 0.0f,   1.0f, 1.0f, width, height, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, 1.0f, width, height, 1.0f, 0.0f, 0.0f,  height, 0.0f, 0.0f };
    std::copy (std::begin (vertices), std::end (vertices), quad);
}

// Adds two triangles that share the diagonal from (x0, y0) to (x1, y1), six vertices in all. The
// capacities reserved in the constructor count on this number.
void appendRectangle (std::vector<OpenGLComponent::Vertex>& vertices, float x0, float y0, float x1, float y1,
                      Rgb colour)
{
    vertices.push_back ({ x0, y0, colour.r, colour.g, colour.b });
    vertices.push_back ({ x1, y0, colour.r, colour.g, colour.b });
    vertices.push_back ({ x1, y1, colour.r, colour.g, colour.b });
    vertices.push_back ({ x0, y0, colour.r, colour.g, colour.b });
    vertices.push_back ({ x1, y1, colour.r, colour.g, colour.b });
    vertices.push_back ({ x0, y1, colour.r, colour.g, colour.b });
}

void appendBox (std::vector<OpenGLComponent::Vertex>& vertices, const corvane::Box& box, Rgb colour)
{
    appendRectangle (vertices, box.x, box.y, box.x + box.width, box.y + box.height, colour);
}

int roundHalfToEvenInt (double value)
{
    return static_cast<int> (corvane::roundHalfToEven (value));
}

// Stops at the first stage that fails, so the logged error belongs to that stage. Callers get null
// and leave their program struct empty, which the drawing code tests for.
std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext& context, const char* vertexSource,
                                                           const char* fragmentSource)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (program->addVertexShader (vertexSource) && program->addFragmentShader (fragmentSource) && program->link())
        return program;

    DBG ("Shader program failed: " << program->getLastError());
    return nullptr;
}

std::unique_ptr<juce::OpenGLShaderProgram::Uniform> makeUniform (const juce::OpenGLShaderProgram& program,
                                                                 const char* name)
{
    return std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
}
} // namespace

//==============================================================================
OpenGLComponent::OpenGLComponent (const PlotSource& sourceToShow)
    : source (sourceToShow)
{
    // Must come first: the multisampling level and drawNothing are used further down in this
    // constructor.
    readSwitches();
    setPlotMetrics (corvane::normalPlotMetrics);
    setOpaque (true);

    // Capacity for the largest frame, so that drawing never allocates on the OpenGL thread.
    stripVertices.reserve (12);
    // One marker box takes six vertices; the strips above hold two boxes, the upper and the lower
    // band.
    markerVertices.reserve (6);
    // A wash column joins an older point to a newer one, so a full history has one column fewer
    // than it has points. Each column becomes six vertices.
    washColumns.reserve (corvane::PitchHistory::capacity - 1);
    historyVertices.reserve (6 * (corvane::PitchHistory::capacity - 1));

    // The version, pixel format, renderer and painting mode have to be set before the context is
    // attached.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    if (multisamplingLevel > 0)
    {
        juce::OpenGLPixelFormat format (8, 8, 16, 0);
        format.multisamplingLevel = multisamplingLevel;
        context.setPixelFormat (format);
        context.setMultisamplingEnabled (true);
    }
    context.setRenderer (this);
    // Everything is drawn with GL: the component paints nothing, so the context need not lock
    // the message thread every frame to paint it.
    context.setComponentPaintingEnabled (false);
    // Comes after all the setup above, because from here on the OpenGL thread may call the
    // renderer methods of this object.
    context.attachTo (*this);

    // A plot that shows nothing new is not drawn again: under a software renderer every frame
    // costs a share of a core. The switches that count or time frames want every frame.
    if (drawNothing || capture.getPath().isNotEmpty() || source.plotSettings().profileSpinSeconds > 0.0)
        keepRepainting();
    else
        startTimerHz (appearanceChecksPerSecond);
}

OpenGLComponent::~OpenGLComponent()
{
    // Stopped before the context is detached, so that no timer callback asks a detached context
    // for a frame.
    stopTimer();
    // Rendering must have stopped before anything it uses is released.
    context.detach();
}

// Replaces the timer: once every frame is drawn anyway, there is no need to compare appearances.
void OpenGLComponent::keepRepainting()
{
    stopTimer();
    repaintsContinuously = true;
    context.setContinuousRepainting (true);
}

void OpenGLComponent::timerCallback()
{
    const auto appearance = currentAppearance();
    if (appearance == requestedAppearance)
        return;

    // Remembers what was asked for, not what was drawn, so one change triggers one repaint and
    // several changes between two ticks share a single frame.
    requestedAppearance = appearance;
    context.triggerRepaint();
}

corvane::PlotAppearance OpenGLComponent::currentAppearance() const noexcept
{
    const auto choices = source.plotChoices();
    const auto plotSettings = source.plotSettings();
    corvane::PlotAppearance appearance;
    appearance.layout = { choices.rootNote,
                          choices.tuningSystem,
                          choices.scale,
                          choices.range,
                          static_cast<float> (getWidth()),
                          static_cast<float> (getHeight()),
                          plotMetrics.load(),
                          choices.yardstick };
    appearance.naming = choices.naming;
    appearance.historySeconds = plotSettings.historySeconds;
    appearance.inTuneCents = plotSettings.inTuneCents;
    appearance.litBandScale = plotSettings.litBandScale;
    appearance.highestNote = choices.highestNote;
    appearance.sampleRate = source.analysisSampleRate();
    corvane::describeAnalysis (appearance, source.shownReading(), source.shownHistory());
    return appearance;
}

void OpenGLComponent::readSwitches()
{
    // A negative value counts as 0, which leaves multisampling off.
    multisamplingLevel = std::max (0, DeveloperSwitches::integer (DeveloperSwitches::multisampling));
    drawNothing = DeveloperSwitches::flag (DeveloperSwitches::profileDrawNothing);
}

void OpenGLComponent::paint (juce::Graphics&) {}

void OpenGLComponent::resized()
{
    // The OpenGL thread reads the size from here rather than from the component's bounds,
    // which belong to the message thread.
    componentWidth = getWidth();
    componentHeight = getHeight();
}

void OpenGLComponent::setPlotMetrics (const corvane::PlotMetrics& metrics) noexcept
{
    // Does not ask for a frame itself: the metrics are part of the appearance, so the next timer
    // tick notices the change.
    plotMetrics.store (metrics);
}

void OpenGLComponent::requestCapture() noexcept
{
    capture.request();
    // An unchanged plot is otherwise not drawn again, and the capture is taken only from a
    // rendered frame.
    context.triggerRepaint();
}

bool OpenGLComponent::captureDone() const noexcept
{
    return capture.isDone();
}

juce::Image OpenGLComponent::capturedImage() const
{
    return capture.image();
}

//==============================================================================
void OpenGLComponent::newOpenGLContextCreated()
{
    glGenBuffers (1, &markerBuffer);
    glGenBuffers (1, &historyBuffer);
    glGenBuffers (1, &stripBuffer);
    glGenBuffers (1, &quadBuffer);

    colourProgram = {};
    // The uniforms are looked up while the local pointer still owns the program, and the program
    // is moved in last. If compiling fails the struct stays empty, so testing its program for null
    // also covers its uniforms.
    if (auto program = compileProgram (context, plotshaders::colourVertexShader, plotshaders::colourFragmentShader))
    {
        colourProgram.viewportSize = makeUniform (*program, "viewportSize");
        colourProgram.alpha = makeUniform (*program, "alpha");
        colourProgram.softEdge = makeUniform (*program, "softEdge");
        colourProgram.program = std::move (program);
    }

    plotProgram = {};
    if (auto program = compileProgram (context, plotshaders::plotVertexShader, plotshaders::plotFragmentShader))
    {
        plotProgram.viewportSize = makeUniform (*program, "viewportSize");
        plotProgram.plotTexture = makeUniform (*program, "plotTexture");
        plotProgram.litRow = makeUniform (*program, "litRow");
        plotProgram.accentColour = makeUniform (*program, "accentColour");
        plotProgram.program = std::move (program);
    }

    programsReady = colourProgram.program != nullptr && plotProgram.program != nullptr;
    // Forgetting both requests makes the next drawn frame ask for a layer, since this context has
    // no texture yet.
    requestedLayer.reset();
    shownLayer.reset();
    countLiveGLObjects();
}

// Counts what exists at this moment, so it has to be called again after objects are created or
// released. The full set is 7: four buffers, two programs and one texture.
void OpenGLComponent::countLiveGLObjects() noexcept
{
    int count = 0;
    for (const auto buffer : { markerBuffer, historyBuffer, stripBuffer, quadBuffer })
        count += buffer != 0 ? 1 : 0;
    count += colourProgram.program != nullptr ? 1 : 0;
    count += plotProgram.program != nullptr ? 1 : 0;
    count += plotTexture.getTextureID() != 0 ? 1 : 0;
    counters.liveGLObjects = count;
}

void OpenGLComponent::openGLContextClosing()
{
    // The context is still active during this callback, which deleting GL objects requires.
    releaseGLObjects();
}

void OpenGLComponent::releaseGLObjects()
{
    for (auto* buffer : { &markerBuffer, &historyBuffer, &stripBuffer, &quadBuffer })
    {
        if (*buffer != 0)
            glDeleteBuffers (1, buffer);
        *buffer = 0;
    }

    colourProgram = {};
    plotProgram = {};
    programsReady = false;
    plotTexture.release();
    // A new context asks for the layer again, to upload it into a texture of its own.
    requestedLayer.reset();
    shownLayer.reset();
    countLiveGLObjects();
}

//==============================================================================
void OpenGLComponent::renderOpenGL()
{
    // The timing covers issuing the drawing commands; it ends before finishFrame, so the profiling
    // spin and the screenshot are not counted.
    const auto start = juce::Time::getHighResolutionTicks();
    glClearColor (clearColour.r, clearColour.g, clearColour.b, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Incomplete while the lines and labels shown are older than the settings they are drawn
    // with (the new layer is still being painted): such a frame is not read back.
    bool complete = true;
    // Only the colour program is required here, as drawPlotQuad checks its own. If drawing is
    // skipped, complete stays true and the cleared frame counts as finished.
    if (! drawNothing && colourProgram.program != nullptr)
    {
        // The order below matters: updatePlotLayer brings in the lines that drawMarker searches
        // for the lit one, and drawPlotQuad passes that line on to its shader. The inputs are read
        // once, so that every step of the frame works with the same values.
        const auto inputs = gatherInputs();
        readPlotSettings();
        complete = updatePlotLayer (inputs);

        // Must precede the bands and the marker, because drawVertices sets uniforms on the program
        // in use and does not select it.
        useColourProgram (inputs);
        drawUndetectableBands (inputs);

        // The screenshot run stages its own display; otherwise the live records are shown.
        drawMarker (inputs, source.shownReading());
        buildHistoryWash (inputs, source.shownHistory());

        drawPlotQuad (inputs);
        drawHistoryWash (inputs);
    }

    counters.drawingTicks += juce::Time::getHighResolutionTicks() - start;
    finishFrame (complete);
}

OpenGLComponent::FrameInputs OpenGLComponent::gatherInputs() const noexcept
{
    FrameInputs inputs;
    // Fills the inherited Choices part in one assignment; the fields that follow belong to
    // FrameInputs itself.
    static_cast<PlotSource::Choices&> (inputs) = source.plotChoices();
    inputs.width = static_cast<float> (componentWidth.load());
    inputs.height = static_cast<float> (componentHeight.load());
    inputs.scaleFactor = static_cast<float> (context.getRenderingScale());
    inputs.sampleRate = source.analysisSampleRate();
    inputs.metrics = plotMetrics.load();
    return inputs;
}

void OpenGLComponent::readPlotSettings()
{
    settings = source.plotSettings();
}

bool OpenGLComponent::updatePlotLayer (const FrameInputs& inputs)
{
    const PlotImageMaker::Request wanted { { inputs.rootNote, inputs.tuningSystem, inputs.scale, inputs.range,
                                             inputs.width, inputs.height, inputs.metrics, inputs.yardstick },
                                           inputs.naming,
                                           inputs.scaleFactor };
    if (requestedLayer != wanted)
    {
        imageMaker.request (wanted);
        requestedLayer = wanted;
    }

    if (auto layer = imageMaker.takeFinished())
        showLayer (std::move (*layer));

    return shownLayer == wanted;
}

void OpenGLComponent::showLayer (PlotImageMaker::Layer&& layer)
{
    // The lines and the request are taken over even without a valid image; the texture and the
    // quad then keep their former contents.
    lines = std::move (layer.lines);
    shownLayer = layer.request;
    if (! layer.image.isValid())
        return;

    plotTexture.loadImage (layer.image);
    countLiveGLObjects();
    float quad[24];
    // Uses the size the layer was painted for, so the quad matches its texture even if the
    // component has been resized since.
    fillQuadVertices (quad, layer.request.key.width, layer.request.key.height);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (quad), quad, GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void OpenGLComponent::useColourProgram (const FrameInputs& inputs)
{
    colourProgram.program->use();
    colourProgram.viewportSize->set (inputs.width, inputs.height);
}

void OpenGLComponent::drawUndetectableBands (const FrameInputs& inputs)
{
    stripVertices.clear();
    if (inputs.width > 0.0f && inputs.height > 0.0f && inputs.sampleRate > 0.0)
    {
        if (const auto range = corvane::detectableRange (inputs.sampleRate, inputs.highestNote))
        {
            const auto bands = corvane::undetectableBands (
                *range, corvane::tunedRootFrequency (inputs.rootNote, inputs.tuningSystem, inputs.yardstick),
                inputs.range, inputs.width, inputs.height);
            if (bands.upper)
                appendBox (stripVertices, *bands.upper, palette::undetectableBand);
            if (bands.lower)
                appendBox (stripVertices, *bands.lower, palette::undetectableBand);
        }
    }

    if (! stripVertices.empty())
    {
        glBindBuffer (GL_ARRAY_BUFFER, stripBuffer);
        glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (stripVertices.size() * sizeof (Vertex)),
                      stripVertices.data(), GL_DYNAMIC_DRAW);
    }
    glDisable (GL_BLEND);
    drawVertices (stripBuffer, stripVertices, 1.0f, {});
}

void OpenGLComponent::drawMarker (const FrameInputs& inputs, const corvane::PitchReading& reading)
{
    markerVertices.clear();
    hasLitLine = false;
    SoftEdge edge;

    const auto lineAreaEmpty = corvane::plotLeft (inputs.metrics) >= corvane::plotRight (inputs.metrics, inputs.width);
    if (reading.frequencyHz.has_value() && ! lineAreaEmpty)
    {
        if (const auto lit = corvane::findLitLine (lines, reading, settings.inTuneCents))
        {
            litLine = *lit;
            hasLitLine = true;
        }

        const auto centre = corvane::pitchToY (
            *reading.frequencyHz, corvane::tunedRootFrequency (inputs.rootNote, inputs.tuningSystem, inputs.yardstick),
            inputs.range, inputs.height);
        appendBox (markerVertices, corvane::markerQuad (centre, inputs.metrics, inputs.width),
                   reading.clipping ? clippingMarkerColour : palette::marker);
        glBindBuffer (GL_ARRAY_BUFFER, markerBuffer);
        glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (markerVertices.size() * sizeof (Vertex)),
                      markerVertices.data(), GL_STREAM_DRAW);
        edge = { centre, inputs.metrics.markerThickness / 2.0f, 0.5f / inputs.scaleFactor };
    }

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawVertices (markerBuffer, markerVertices, 1.0f, edge);
    glDisable (GL_BLEND);
}

void OpenGLComponent::buildHistoryWash (const FrameInputs& inputs, const corvane::PitchHistory& history)
{
    const corvane::WashFrame frame { inputs.sampleRate,
                                     settings.historySeconds,
                                     corvane::tunedRootFrequency (inputs.rootNote, inputs.tuningSystem,
                                                                  inputs.yardstick),
                                     inputs.range,
                                     inputs.metrics,
                                     inputs.width,
                                     inputs.height };
    corvane::layOutHistoryWash (history, frame, washColumns);

    historyVertices.clear();
    const auto c = historyColour;
    for (const auto& column : washColumns)
    {
        historyVertices.push_back ({ column.olderX, column.olderY, c.r, c.g, c.b });
        historyVertices.push_back ({ column.newerX, column.newerY, c.r, c.g, c.b });
        historyVertices.push_back ({ column.newerX, column.bottom, c.r, c.g, c.b });
        historyVertices.push_back ({ column.olderX, column.olderY, c.r, c.g, c.b });
        historyVertices.push_back ({ column.newerX, column.bottom, c.r, c.g, c.b });
        historyVertices.push_back ({ column.olderX, column.bottom, c.r, c.g, c.b });
    }

    if (! historyVertices.empty())
    {
        glBindBuffer (GL_ARRAY_BUFFER, historyBuffer);
        glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (historyVertices.size() * sizeof (Vertex)),
                      historyVertices.data(), GL_STREAM_DRAW);
    }
}

void OpenGLComponent::drawPlotQuad (const FrameInputs& inputs)
{
    // Until a first layer has been uploaded there is no texture to draw.
    if (plotProgram.program == nullptr || plotTexture.getWidth() <= 0)
        return;

    plotProgram.program->use();
    plotProgram.viewportSize->set (inputs.width, inputs.height);
    glActiveTexture (GL_TEXTURE0);
    plotTexture.bind();
    // The sampler takes the number of the texture unit, 0, matching GL_TEXTURE0 above.
    plotProgram.plotTexture->set (0);

    // With no lit line, an empty default span is passed, which also overwrites the row left in the
    // uniform by an earlier frame.
    const auto row = hasLitLine ? corvane::litRowSpan (litLine, inputs.metrics.labelFontHeight, settings.litBandScale)
                                : corvane::RowSpan {};
    plotProgram.litRow->set (row.top, row.bottom);
    plotProgram.accentColour->set (inTuneColour.r, inTuneColour.g, inTuneColour.b);

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer (1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*> (8));
    glEnableVertexAttribArray (0);
    glEnableVertexAttribArray (1);
    glDrawArrays (GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray (0);
    glDisableVertexAttribArray (1);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glDisable (GL_BLEND);
    plotTexture.unbind();
}

void OpenGLComponent::drawHistoryWash (const FrameInputs& inputs)
{
    // drawPlotQuad has switched to its own program, so the colour program has to be selected
    // again.
    useColourProgram (inputs);
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE); // additive: the wash brightens whatever lies under it
    drawVertices (historyBuffer, historyVertices, historyWashAlpha, {});
    glDisable (GL_BLEND);
}

// Expects the colour program to be in use, the vertices to be already uploaded to the buffer and
// the blend mode to be set by the caller.
void OpenGLComponent::drawVertices (GLuint buffer, const std::vector<Vertex>& vertices, float alpha, SoftEdge edge)
{
    if (vertices.empty())
        return;

    // Uniforms keep their values between draws, so both are set each time; otherwise the wash
    // alpha or the marker's soft edge would carry over.
    colourProgram.alpha->set (alpha);
    colourProgram.softEdge->set (edge.centre, edge.halfThickness, edge.halfPixel);

    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, sizeof (Vertex), nullptr);
    // In a Vertex the position takes the first two floats and the colour the three floats from
    // byte 8.
    glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, sizeof (Vertex), reinterpret_cast<const void*> (8));
    glEnableVertexAttribArray (0);
    glEnableVertexAttribArray (1);
    glDrawArrays (GL_TRIANGLES, 0, static_cast<GLsizei> (vertices.size()));
    glDisableVertexAttribArray (0);
    glDisableVertexAttribArray (1);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

//==============================================================================
void OpenGLComponent::finishFrame (bool complete)
{
    // Spins in every frame, also those that draw nothing.
    spinForProfiling (source.plotSettings().profileSpinSeconds);
    // Comes last, so that the pixels are read after everything has been drawn.
    captureFrameIfDue (complete);
}

void OpenGLComponent::captureFrameIfDue (bool complete)
{
    // Called for every frame, complete or not, as the capture decides from these reports when a
    // frame is to be read.
    if (! capture.frameRendered (complete))
        return;

    const auto scale = context.getRenderingScale();
    // The framebuffer is measured in physical pixels. Halves go to the even neighbour: at scale
    // 1.5, a width of 299 gives 448.5 and becomes 448, while 301 gives 451.5 and becomes 452.
    const auto width = roundHalfToEvenInt (componentWidth.load() * scale);
    const auto height = roundHalfToEvenInt (componentHeight.load() * scale);
    if (width < 1 || height < 1)
        return; // the next frame tries again

    std::vector<juce::uint8> pixels (static_cast<size_t> (width) * static_cast<size_t> (height) * 4, 0);
    // Rows are packed without padding, so the buffer needs exactly width * height * 4 bytes:
    // 480000 for 400 by 300.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    // OpenGL returns the bottom row first, and the pixels are handed on in that order.
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    capture.deliver (pixels.data(), width, height);
}
